// Gallery entry of the music player: a Chinese play list with the playing
// mark, a refusal tip with its appeal link, and the speed menu open.
#include "Gallery.h"
#include "music/CBottomBar.h"
#include "music/CMusicData.h"
#include "music/Player.h"
#include "player/CFileNode.h"

#include <QMenu>

namespace {
const char *const kTracks[] = {"晴天.mp3",
                               "稻香.flac",
                               "夜曲.m4a",
                               "七里香.mp3",
                               "青花瓷.mp3",
                               "告白气球.mp3",
                               "东风破.flac",
                               "简单爱.mp3",
                               "以父之名.mp3",
                               "彩虹.mp3",
                               "听妈妈的话.mp3",
                               "一路向北.flac"};

void FillHub()
{
    player::CDirNode list;
    list.SetId(QStringLiteral("music"));
    int id = 0;
    for (const char *name : kTracks) {
        player::CFileNode track;
        track.SetId(QStringLiteral("m%1").arg(id++));
        track.SetName(QString::fromUtf8(name));
        track.SetType(1);
        list.AddChild(&track);
    }
    list.SetTotalCount(id);
    music::CMusicData *hub = music::CMusicData::GetInstance();
    hub->SetPlayList(list);
    hub->SetCurrentId(QStringLiteral("m2"));
    hub->SetTip(7, QStringLiteral("该音乐含违规内容，暂不支持播放@@@2003@@@m2@@@5F1A@@@ap1@@@lb1"));
}

QWidget *MusicPlayer()
{
    // The gallery stands in for the main client: the window must not end the process.
    music::Player::SetExitForTest([] {});
    FillHub();
    auto *window = new music::Player;
    window->resize(800, 600);
    emit window->newData(QStringLiteral("m2"));
    window->BottomBar()->UpdatePlayState();
    window->BottomBar()->ShowTip();
    // The speed menu as it opens above its button, drawn inside the window's picture.
    QMenu *menu = window->BottomBar()->CreateSpeedMenu();
    menu->setParent(window, Qt::Widget);
    menu->move(1 + 800 - 220 - 20, 600 - 87 + 33 - 190);
    menu->show();
    return window;
}
} // namespace

VYN_GALLERY("music_player", MusicPlayer, Gallery::Program::Music);

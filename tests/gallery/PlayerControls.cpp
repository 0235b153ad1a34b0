/*
 * Builds samples of the player's controls one by one: the bottom bar with its menus, popups, the
 * history, the side bar, the title bar and a subtitle. Many sit as children on a plain dark panel,
 * which is returned and takes them along when deleted; others are returned as they are. Contents
 * reach the controls largely through the shared player::DataCenter, so a builder fills it before
 * it creates the control. What one entry leaves there is still set when the next one runs, which
 * is why UseCloudFile replaces the play list, the current file and the title together.
 */
#include "Gallery.h"
#include "StillMedia.h"
#include "common/widgets/MyMessageBox.h"
#include "player/CDirNode.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/controls/AudioTrackWnd.h"
#include "player/controls/CAudioControl.h"
#include "player/controls/CBottomBar.h"
#include "player/controls/CHistoryListWidget.h"
#include "player/controls/CLyricWnd.h"
#include "player/controls/CSiderBar.h"
#include "player/controls/CTopBar.h"
#include "player/controls/MediaControl.h"

#include <QMenu>

using player::CFileNode;
using player::CNode;

namespace {
// MediaControl is handed the address of this object, so it has static storage and stays valid
// after a builder has returned its widget.
GallerySamples::StillMedia s_media;

// The panel has no parent, so it belongs to the caller. Its style has no selector and therefore
// also reaches the children put on it, unless they set a background of their own.
QWidget *Dark(int width, int height)
{
    auto *panel = new QWidget;
    panel->resize(width, height);
    panel->setStyleSheet(QStringLiteral("background-color:#202024;"));
    return panel;
}

const QStringList kEpisodes = {
    QStringLiteral("山海情 第01集.mp4"),
    QStringLiteral("山海情 第02集.mp4"),
    QStringLiteral("山海情 第03集.mp4"),
    QStringLiteral("山海情 第04集 一个很长很长的片名（导演剪辑版）.mkv"),
    QStringLiteral("山海情 第05集.mp4"),
    QStringLiteral("山海情 第06集.mp4"),
};

// The play list of the sample folder, its first episode current (or none).
void UseCloudFile(bool cloud)
{
    player::DataCenter *hub = player::DataCenter::GetInstance();
    player::MediaControl::SetInstance(&s_media);
    player::CDirNode list;
    // With cloud false the loop doesn't run at all, and the empty list then replaces any play list
    // an earlier entry left behind.
    for (int i = 0; i < kEpisodes.size() && cloud; ++i) {
        CFileNode file;
        file.SetId(QStringLiteral("ep%1").arg(i));
        file.SetName(kEpisodes[i]);
        list.AddChild(&file);
    }
    hub->SetPlayList(list);
    // ep0 is the id the loop gives the first episode; an empty id means that no file of the list
    // is current.
    hub->SetCurrentFileId(cloud ? QStringLiteral("ep0") : QString());
    hub->SetTitle(cloud ? kEpisodes[0] : QStringLiteral("本地视频.mkv"));
}

// Fills the shared data first and then creates the bar as a child of the window, so the window
// deletes it. Callers that need a certain place set the geometry themselves.
player::CBottomBar *Bar(QWidget *window, bool cloud)
{
    UseCloudFile(cloud);
    auto *bar = new player::CBottomBar(window);
    // The current definition is given by its label, which has to match one of the pairs: 超清 is the
    // one with number 3.
    bar->SetDefinitions(
        QStringLiteral("超清"),
        {{2, QStringLiteral("高清")}, {3, QStringLiteral("超清")}, {4, QStringLiteral("1080P")}});
    bar->UpdatePlayState(false);
    return bar;
}

QWidget *BottomBar(bool cloud)
{
    QWidget *window = Dark(1000, 60);
    Bar(window, cloud);
    return window;
}

// A menu shown where it opens above its button, as a child of the sample.
QWidget *WithMenu(QWidget *panel, QMenu *menu, const QPoint &at)
{
    // A QMenu is a popup window by default. The Qt::Widget flag turns it into an ordinary child
    // drawn inside the panel, and as setParent hides a widget, show has to follow.
    menu->setParent(panel, Qt::Widget);
    menu->move(at);
    menu->show();
    return panel;
}

// Picks the menu by number: 0 is speed, 1 is definition, anything else is subtitles. The bar takes
// the lowest 60 of the 320 pixels, from y 260 on, and the menus are placed from its middle at 290
// (260 + 30), with the room above left for them.
QWidget *BarMenu(int which)
{
    QWidget *window = Dark(1000, 320);
    player::CBottomBar *bar = Bar(window, true);
    bar->setGeometry(0, 260, 1000, 60);
    if (which == 0) {
        QMenu *menu = bar->CreateSpeedMenu();
        // Comes to x 635 and y 53.
        return WithMenu(window, menu, QPoint(1000 - 345 - 20, 290 - 237));
    }
    if (which == 1) {
        QMenu *menu = bar->CreateDefinitionMenu();
        // Comes to x 763 and y 186 (290 - 72 - 32).
        return WithMenu(window, menu, QPoint(1000 - 237, 290 - 24 * 3 - 32));
    }
    player::SubtitleInfo chinese;
    chinese.title = QStringLiteral("简体中文（官方）");
    chinese.selected = true;
    player::SubtitleInfo english;
    english.title = QStringLiteral("English");
    // The subtitles are stored under ep0, the id that Bar has just made current; under another id
    // they would not belong to the playing file.
    player::DataCenter::GetInstance()->SetSubtitles(QStringLiteral("ep0"), {chinese, english});
    int widest = 0;
    QMenu *menu = bar->CreateSubtitleMenu(&widest);
    // The menu is already built, so the list can go; otherwise it would stay in the shared data
    // for the entries that run later.
    player::DataCenter::GetInstance()->ClearSubtitles();
    // Half of what the widest title has beyond 50 moves the menu to the left. A widest of 150
    // gives x 773 (1000 - 177 - 50), one of 50 gives x 823; y is 126 in both cases.
    return WithMenu(window, menu, QPoint(1000 - 177 - (widest - 50) / 2, 290 - 24 * 7 + 4));
}

QWidget *VolumePopup()
{
    QWidget *panel = Dark(120, 240);
    player::DataCenter::GetInstance()->SetVolume(65);
    auto *control = new player::CAudioControl(panel);
    // Set on the control itself, so this background wins over the one that comes down from the
    // panel.
    control->setStyleSheet(QStringLiteral(
        "background-color:rgba(0, 0, 0, 175); margin:0px; padding:0px; border-radius:5px"));
    control->move(22, 12);
    return panel;
}

QWidget *AudioTrackPopup()
{
    QWidget *panel = Dark(240, 110);
    UseCloudFile(true);
    // The current track is set before the window is created, as index 0, the first of the three
    // names below.
    player::DataCenter::GetInstance()->SetAudioTrack(0);
    auto *tracks = new player::AudioTrackWnd(panel);
    tracks->setStyleSheet(QStringLiteral(
        "background-color:rgba(0, 0, 0, 175); margin:0px; padding:0px; border-radius:0px"));
    tracks->SetTracks({QStringLiteral("国语"), QStringLiteral("粤语"), QStringLiteral("English")});
    tracks->move(20, 20);
    return panel;
}

// Builds the nodes on the first call and returns the same list afterwards. The nodes are made with
// new and stay in this static list, so the pointers handed to a widget remain valid after the
// builder returns, and callers must not delete them.
QList<CNode *> &HistoryEntries()
{
    static QList<CNode *> entries;
    if (!entries.isEmpty())
        return entries;
    // The rows cover different states: two files left about half way (1325 of 2710, 3725 of 7510),
    // one with position -1, and one played to its end (3000 of 3000 with end set).
    const struct
    {
        const char *name;
        int definition;
        int position;
        int length;
        bool end;
    } rows[] = {
        {"山海情 第03集.mp4", 3, 1325, 2710, false},
        {"流浪地球 一部很长很长的片名（导演剪辑版）.mkv", 4, 3725, 7510, false},
        {"家庭录像.mov", 0, -1, 600, false},
        {"纪录片 航拍中国.mp4", 100, 3000, 3000, true},
    };
    int id = 0;
    for (const auto &row : rows) {
        auto *file = new CFileNode;
        file->SetId(QString::number(++id));
        file->SetName(QString::fromUtf8(row.name));
        file->SetDefinition(row.definition);
        file->SetLastPosition(row.position);
        file->SetPlayLong(row.length);
        file->SetPlayedEnd(row.end);
        // id was already raised for this row, so the first file has id 1 and history id 101. The
        // two are kept different.
        file->SetHistoryId(QString::number(100 + id));
        entries.append(file);
    }
    return entries;
}

QWidget *History()
{
    auto *panel = new player::CHistoryListWidget;
    panel->setStyleSheet(QStringLiteral(
        "background-color:rgba(0, 0, 0, 230); margin:0px; padding:0px; border-radius:5px"));
    panel->SetHistory(HistoryEntries());
    return panel;
}

// The question a history row's delete button asks.
QWidget *HistoryDelete()
{
    auto *box = new MyMessageBox(
        nullptr, QStringLiteral("删除提示"), QStringLiteral("确定删除选中记录？"));
    box->SetCheckText(QStringLiteral("同时删除源文件"));
    return box;
}

// The play list has to be in the shared data before onNewData tells the bar about it, and
// UpdateLayout comes last so that it works with the final size and the expanded state.
QWidget *SideBar()
{
    UseCloudFile(true);
    auto *bar = new player::CSiderBar;
    bar->resize(235, 300);
    bar->onNewData(QString());
    bar->SetExpanded(true);
    bar->UpdateLayout();
    return bar;
}

QWidget *TitleBarWithMenu()
{
    UseCloudFile(true);
    QWidget *window = Dark(950, 540);
    auto *bar = new player::CTopBar(window);
    bar->SetTitle(kEpisodes[0]);
    // The menu goes under the window and not under the bar that made it, because a child is
    // clipped to its parent and would be cut off at the bar's lower edge.
    return WithMenu(window, bar->CreateMainMenu(), QPoint(10, 43));
}

QWidget *TwoLineSubtitle()
{
    QWidget *video = Dark(800, 300);
    auto *label = new player::CLyricWnd(video);
    label->setAlignment(Qt::AlignCenter);
    label->setText(QStringLiteral("我们回家吧\n天快要黑了"));
    // 150 + 500 + 150 is the panel's width of 800, so the label is centred across the picture.
    label->setGeometry(150, 160, 500, 80);
    return video;
}
} // namespace

// A builder that takes an argument is wrapped in a lambda, since an entry is given a function
// without parameters.
VYN_GALLERY(
    "player_bottombar_cloud", [] { return BottomBar(true); }, Gallery::Program::Player);
VYN_GALLERY(
    "player_bottombar_local", [] { return BottomBar(false); }, Gallery::Program::Player);
VYN_GALLERY(
    "player_speed_menu", [] { return BarMenu(0); }, Gallery::Program::Player);
VYN_GALLERY(
    "player_definition_menu", [] { return BarMenu(1); }, Gallery::Program::Player);
VYN_GALLERY(
    "player_subtitle_menu", [] { return BarMenu(2); }, Gallery::Program::Player);
VYN_GALLERY("player_volume_popup", VolumePopup, Gallery::Program::Player);
VYN_GALLERY("player_audiotrack_popup", AudioTrackPopup, Gallery::Program::Player);
VYN_GALLERY("player_history", History, Gallery::Program::Player);
VYN_GALLERY("player_history_delete", HistoryDelete, Gallery::Program::Player);
VYN_GALLERY("player_sidebar", SideBar, Gallery::Program::Player);
VYN_GALLERY("player_titlebar_menu", TitleBarWithMenu, Gallery::Program::Player);
VYN_GALLERY("player_subtitle_two_lines", TwoLineSubtitle, Gallery::Program::Player);

#include "music/CBottomBar.h"
#include "music/CMusicData.h"
#include "music/CTopBar.h"
#include "music/MusicResources.h"
#include "music/Player.h"
#include "player/CDirNode.h"
#include "player/CFileNode.h"
#include "player/controls/CLabelButton.h"
#include "player/controls/MySlider.h"
#include "testing/support/ImageRecorder.h"
#include "testing/support/TestMain.h"

// The music player's window with the pictures its main sets up: every name
// its bars, play list and title bar ask of the lookup finds a picture, in
// each look a click gives them.
class TestMusicImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitMusicResources();
        // The window must not end the test's process.
        music::Player::SetExitForTest([] {});
        player::CDirNode list;
        list.SetId(QStringLiteral("music"));
        for (const char *id : {"m1", "m2"}) {
            player::CFileNode track;
            track.SetId(QString::fromLatin1(id));
            track.SetName(QString::fromLatin1(id) + QStringLiteral(".mp3"));
            track.SetType(1);
            list.AddChild(&track);
        }
        list.SetTotalCount(2);
        music::CMusicData::GetInstance()->SetPlayList(list);
        music::CMusicData::GetInstance()->SetCurrentId(QStringLiteral("m2"));
    }

    void everyPictureIsFound()
    {
        ImageRecorder recorder;
        music::Player window;
        window.resize(800, 600);
        window.show();
        emit window.newData(QStringLiteral("m2"));
        window.grab();
        music::CBottomBar *bar = window.BottomBar();
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(bar->OrderButton(), Qt::LeftButton);
        bar->VolumeSlider()->setValue(70);
        QTest::mouseClick(bar->VolumeButton(), Qt::LeftButton);
        QTest::mouseClick(bar->VolumeButton(), Qt::LeftButton);
        auto *top = window.findChild<music::CTopBar *>();
        QVERIFY(top);
        for (const bool fromTitle : {false, false, true, true})
            top->ToggleMaximize(fromTitle);
        QVERIFY(recorder.Names().contains(QStringLiteral("playing")));
        QVERIFY2(recorder.Blank().isEmpty(),
                 qPrintable(recorder.Blank().join(QLatin1String(", "))));
    }

    // A name the program's lookup has no picture for is seen as missing, as
    // a misspelt name in one of the bars would be.
    void aMissingNameIsSeen()
    {
        ImageRecorder recorder;
        player::CLabelButton button;
        const QString planted = QStringLiteral("no-such-picture");
        button.SetBackgroundImages(planted, planted, planted);
        QCOMPARE(recorder.Blank(), QStringList{planted});
    }
};

VYN_TEST_MAIN(TestMusicImages)
#include "tst_musicimages.moc"

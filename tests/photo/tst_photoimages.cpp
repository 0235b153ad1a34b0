/*
 * Feeds the window an encoded list of one picture, clicks the panel's remove button, and draws
 * both the window and the box that opens. Grabbing a widget makes it paint, and the recorder then
 * tells which picture names were asked for and which came back blank.
 */
#include "common/CompanionRecords.h"
#include "photo/CControlPanel.h"
#include "photo/CLabelButton.h"
#include "photo/MainWindow.h"
#include "photo/MyMessageBox.h"
#include "photo/PhotoResources.h"
#include "testing/support/DialogTest.h"
#include "testing/support/ImageRecorder.h"
#include "testing/support/TestMain.h"

// The photo viewer's window and its remove box with the pictures its main
// sets up: every name they ask of the shared widgets finds a picture.
class TestPhotoImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitPhotoResources(); }

    void theRemoveBoxFindsItsPictures()
    {
        // Created ahead of the window, so that it is in place while the window is being built.
        ImageRecorder recorder;
        photo::MainWindow window;
        window.resize(1024, 700);
        window.show();
        PhotoListInfo record;
        record.userId = QStringLiteral("7");
        record.folderId = QStringLiteral("album");
        record.firstChunk = 1;
        record.entries.append({QStringLiteral("p1"), QStringLiteral("西湖.jpg"), {}, {}, 1000});
        record.first = record.entries.first();
        window.onReadyRead(record.Encode());
        window.grab();

        bool asked = false;
        // Set up before the click, because the modal box has to be drawn and dismissed while it is
        // open.
        DialogTest::WhenModal<photo::MyMessageBox>([&asked](photo::MyMessageBox *box) {
            asked = true;
            box->grab();
            box->onrejected();
        });
        DialogTest::Click(window.Panel()->Button(QStringLiteral("remove")));
        QVERIFY(asked);
        // Without a recorded name the check for blanks would pass on nothing.
        QVERIFY(!recorder.Names().isEmpty());
        QVERIFY2(recorder.Blank().isEmpty(),
                 qPrintable(recorder.Blank().join(QLatin1String(", "))));
    }
};

VYN_TEST_MAIN(TestPhotoImages)
#include "tst_photoimages.moc"

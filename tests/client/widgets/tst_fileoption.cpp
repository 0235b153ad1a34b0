/*
 * Tests the file kind panel by finding its buttons by object name, clicking them and reading the
 * kind number that the filter signal carries. The numbers run from 0 for all files to 6 for
 * applications and are what listeners receive, so changing one breaks them. Controls that exist in
 * the panel but are not offered must stay hidden.
 */
#include "client/widgets/CFileOptionWidget.h"
#include "common/widgets/CLabelButton.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QSignalSpy>

class TestFileOption : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { WidgetFixture::UseFixedFont(); }

    void kinds_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("all") << "all"
                             << "全部" << 0;
        QTest::newRow("documents") << "doc"
                                   << "文档" << 1;
        QTest::newRow("pictures") << "picture"
                                  << "图片" << 2;
        QTest::newRow("music") << "music"
                               << "音频" << 3;
        QTest::newRow("video") << "video"
                               << "视频" << 4;
        QTest::newRow("archives") << "zip"
                                  << "压缩包" << 5;
        QTest::newRow("applications") << "app"
                                      << "应用" << 6;
    }

    void kinds()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(int, kind);
        CFileOptionWidget panel;
        panel.show();
        auto *child = panel.findChild<CLabelButton *>(button);
        // Leaves the test here if the button was renamed, before the null pointer is used below.
        QVERIFY(child);
        QVERIFY(child->isVisible());
        QCOMPARE(child->text(), text);
        QSignalSpy filter(&panel, &CFileOptionWidget::filter);
        QTest::mouseClick(child, Qt::LeftButton);
        QCOMPARE(filter.count(), 1);
        QCOMPARE(filter.first().first().toInt(), kind);
    }

    void otherKindAndFolderSwitchAreNotOffered()
    {
        CFileOptionWidget panel;
        // A child of a hidden panel is never visible, so without this the checks below would pass
        // for any child.
        panel.show();
        QCOMPARE(panel.size(), QSize(278, 131));
        for (const char *name : {"other", "labelFolder", "folderTop"}) {
            QWidget *child = panel.findChild<QWidget *>(QString::fromLatin1(name));
            // The child must exist as well as be hidden; the name is printed to tell which one
            // failed.
            QVERIFY2(child && !child->isVisible(), name);
        }
        // Invoked directly, the slot has no sending button to take a kind from. It still emits
        // once, with 0, the same kind as the button for all files.
        QSignalSpy filter(&panel, &CFileOptionWidget::filter);
        // Called by anything but one of its buttons.
        QMetaObject::invokeMethod(&panel, "OnFilterBtnClick");
        QCOMPARE(filter.count(), 1);
        QCOMPARE(filter.first().first().toInt(), 0);
    }
};

VYN_TEST_MAIN(TestFileOption)
#include "tst_fileoption.moc"

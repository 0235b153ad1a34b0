/*
 * Looks up a fixed list of image names through WidgetHooks::Image, the way the widgets ask for
 * them, and checks that each gives a picture of its own. A lookup counts as failed when it gives a
 * null image or the same picture as the name "unknown". Two more images are opened by resource
 * path, without the hooks. All of it depends on initTestCase having set up the resources, the
 * pixmaps and the hooks.
 */
#include "client/core/DataCenter.h"
#include "client/widgets/WidgetSetup.h"
#include "common/widgets/WidgetHooks.h"
#include "resources/VynResources.h"
#include "testing/support/TestMain.h"

#include <QIcon>

// The toolkit names its images; each must be among the compiled-in resources.
class TestWidgetImages : public QObject
{
    Q_OBJECT

private slots:
    // The resources come first, since the compiled-in images can be read only once they are
    // registered. The hooks must be in place before namedImages asks them for a picture.
    void initTestCase()
    {
        InitVynResources();
        DataCenter::GetInstance()->InitPixmaps();
        InstallWidgetHooks();
    }

    void namedImages_data()
    {
        QTest::addColumn<QString>("name");
        // Four buttons in three states give twelve rows, such as "guanbi_normal" and
        // "guanbi_hover".
        for (const char *button : {"guanbi", "zuidahua", "zuixiaohua", "chuangkouhua"}) {
            for (const char *state : {"_normal", "_hover", "_press"}) {
                const QByteArray name = QByteArray(button) + state;
                QTest::newRow(name.constData()) << QString::fromLatin1(name);
            }
        }
        // Each name is both the row's tag and its data, so a failing row says which image is
        // missing. A name has to be listed here to be checked; nothing collects them from the
        // widgets.
        for (const char *name : {"pop_close_normal",
                                 "pop_close_hover",
                                 "pop_close_white_normal",
                                 "pop_close_white_hover",
                                 "WarningY",
                                 "Select",
                                 "Unselect",
                                 "folder",
                                 "xingbiao",
                                 "passwordhide",
                                 "Lock",
                                 "Tips_infor",
                                 "Tips_error",
                                 "Tips_success",
                                 "Tips_king",
                                 "Tips_delete",
                                 "Tips_delete_grey",
                                 "star_delete_blue",
                                 "Star_blue",
                                 "edit_blue",
                                 "Navigator_Delete_select",
                                 "Job",
                                 "Person",
                                 "label_white",
                                 "Open",
                                 "Off",
                                 "paixu_wu",
                                 "paixu_zheng",
                                 "paixu_dao",
                                 "hidemode",
                                 "file_selected",
                                 "down_unselect",
                                 "down_select",
                                 "icon_12x12_Close",
                                 "Illustration_Nothing",
                                 "weigui",
                                 "folder_photo",
                                 "folder_offline",
                                 "folder_receive",
                                 "folder_invisible",
                                 "biaoqing",
                                 "gaoqing",
                                 "chaoqing",
                                 "1080P",
                                 "4K",
                                 "yuanhua"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }

    void namedImages()
    {
        QFETCH(QString, name);
        QPixmap *unknown = nullptr;
        // Fetches the picture for "unknown" to compare with. Checking for null alone would let a
        // name pass that was merely answered with this picture.
        DataCenter::GetInstance()->GetPixmap(QStringLiteral("unknown"), &unknown, false);
        const QPixmap image = WidgetHooks::Image(name);
        QVERIFY(!image.isNull());
        // Compares the pixels through QImage, as QPixmap has no comparison of its own.
        QVERIFY(image.toImage() != unknown->toImage());
    }

    void imagesOpenedByPath()
    {
        // A QIcon can be made from a path that does not exist, so the test asks for a pixmap,
        // which forces the file to be read.
        QVERIFY(!QIcon(QStringLiteral(":/img/icns/win/app.ico")).pixmap(32).isNull());
        // A resource path without a slash after the colon is looked up from the resource root, so
        // this spelling must find its file as well.
        QVERIFY(!QPixmap(QStringLiteral(":img/icon3X/Warning.png")).isNull());
    }
};

VYN_TEST_MAIN(TestWidgetImages)
#include "tst_widgetimages.moc"

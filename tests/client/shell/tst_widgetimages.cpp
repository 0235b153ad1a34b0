/*
 * Builds, shows and paints four client windows and checks the pictures they ask for on the way. An
 * ImageRecorder, made before the window, collects the names; a name fails if the recorder lists it
 * as blank or if its picture equals the one DataCenter returns for "unknown". InitClientResources
 * has to run before any window is built, which initTestCase sees to. A separate test loads two
 * pictures directly by resource path.
 */
#include "client/core/DataCenter.h"
#include "client/login/CUpgrateVipDlg.h"
#include "client/shell/EditUploadFilterDlg.h"
#include "client/shell/StartupSequence.h"
#include "client/widgets/CTipDialog.h"
#include "common/widgets/MyMessageBox.h"
#include "testing/support/ImageRecorder.h"
#include "testing/support/TestMain.h"

#include <QIcon>

#include <memory>

namespace {
// Picks the window a row builds, so that the rows carry a plain value and the widget is made
// inside the test, under its recorder.
enum class Window { MessageBox, UploadFilterEditor, VipNotice, TipOverlay };

// A tip overlay showing each kind in turn over a page.
std::unique_ptr<QWidget> TipPage()
{
    // The page owns the tip as its child, so handing the page to the caller hands over both.
    auto page = std::make_unique<QWidget>();
    page->resize(600, 400);
    auto *tip = new CTipDialog(page.get());
    page->show();
    // Kinds 0 to 4 share one overlay, so each is painted by grab before the next replaces it; a
    // single grab at the end would paint only kind 4.
    for (int kind = 0; kind <= 4; ++kind) {
        tip->ShowTip(QStringLiteral("已添加到下载列表"), kind, true);
        page->grab();
    }
    return page;
}
} // namespace

// Lets QVariant hold the enum, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(Window)

// The client's windows with the pictures its start-up sets up: every name
// they ask of the shared widgets finds a picture of its own, not the stand-in
// of an unknown file type.
class TestWidgetImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitClientResources(); }

    void everyPictureIsFound_data()
    {
        QTest::addColumn<Window>("window");
        QTest::newRow("message box with an option") << Window::MessageBox;
        QTest::newRow("upload-filter editor") << Window::UploadFilterEditor;
        QTest::newRow("VIP notice") << Window::VipNotice;
        QTest::newRow("tip overlay, every kind") << Window::TipOverlay;
    }

    void everyPictureIsFound()
    {
        QFETCH(Window, window);
        // Made before the window, since a constructor may already ask for pictures, and declared
        // first so that it outlives the window.
        ImageRecorder recorder;
        std::unique_ptr<QWidget> shown;
        switch (window) {
        case Window::MessageBox: {
            // Kept as MyMessageBox until SetCheckText is called, because shown is only a QWidget
            // pointer.
            auto *box = new MyMessageBox(
                nullptr, QStringLiteral("删除提示"), QStringLiteral("确定删除所选任务？"));
            box->SetCheckText(QStringLiteral("同时删除本地文件"));
            shown.reset(box);
            break;
        }
        case Window::UploadFilterEditor:
            shown = std::make_unique<EditUploadFilterDlg>(nullptr);
            break;
        case Window::VipNotice:
            shown = std::make_unique<CUpgrateVipDlg>(
                nullptr,
                QStringLiteral("存储空间不足"),
                QStringLiteral("升级为年费VIP可获得额外赠送存储空间。"),
                true,
                QStringLiteral("购买空间卡"));
            break;
        case Window::TipOverlay:
            shown = TipPage();
            break;
        }
        shown->show();
        // Painting asks for the background pictures.
        shown->grab();

        QPixmap *unknown = nullptr;
        DataCenter::GetInstance()->GetPixmap(QStringLiteral("unknown"), &unknown, false);
        QVERIFY(!unknown->isNull());
        QStringList missing = recorder.Blank();
        for (const QString &name : recorder.Names()) {
            // QPixmap has no equality operator; as QImage the two are compared by content.
            if (recorder.Picture(name).toImage() == unknown->toImage())
                missing.append(name);
        }
        // With no names recorded, missing would be empty too and the next check would pass without
        // testing anything.
        QVERIFY(!recorder.Names().isEmpty());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
    }

    void imagesOpenedByPath()
    {
        // A QIcon made from a file name is not null even when the file is absent, so a pixmap is
        // asked of it.
        QVERIFY(!QIcon(QStringLiteral(":/img/icns/win/app.ico")).pixmap(32).isNull());
        QVERIFY(!QPixmap(QStringLiteral(":img/icon3X/Warning.png")).isNull());
    }
};

VYN_TEST_MAIN(TestWidgetImages)
#include "tst_widgetimages.moc"

#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/FailedLink.h"
#include "client/records/QuotaInfo.h"
#include "client/transferui/LinkTaskErrorDialog.h"
#include "client/transferui/QuotaDetailWidget.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/TextMeasures.h"
#include "common/widgets/CLabelButton.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {
QString Text(QWidget *parent, const char *name)
{
    // The search covers nested children too, so a label inside the summary is also found from the
    // panel itself. The name must belong to an existing QLabel.
    return parent->findChild<QLabel *>(QString::fromLatin1(name))->text();
}

// No two rows share a text, so swapped rows or columns show up. The second address is 184
// characters long, 23 repeated eight times.
QList<FailedLink> ThreeLinks()
{
    return {
        {QStringLiteral("http://a.example/1.iso"), QStringLiteral("链接无效")},
        {QStringLiteral("ed2k://|file|长长的名字.mkv|").repeated(8), QStringLiteral("任务已存在")},
        {QStringLiteral("magnet:?xt=urn:btih:00ff"),
         QStringLiteral("超出任务大小限制，请开通会员后重试")}};
}
} // namespace

class TestOfflinePopups : public QObject
{
    Q_OBJECT

    QStringList m_opened;

private slots:
    void initTestCase()
    {
        // The row step comes from the font height, so the font is fixed before any widget is laid
        // out.
        WidgetFixture::UseFixedFont();
        SettingManager::GetInstance()->SetUseHttps(false);
        // Signed in: the service's pages go to the document viewer, seen here.
        DataCenter::GetInstance()->SetLoginInfo({{"cookie", "UID=77;"}}, QStringLiteral("77"), 0);
        SetDocViewerStarter([this](QString url, QString) {
            m_opened.append(url);
            return 1;
        });
    }

    void quotaLayout_data()
    {
        QTest::addColumn<int>("packages");
        QTest::newRow("no package") << 0;
        QTest::newRow("three packages") << 3;
    }

    void quotaLayout()
    {
        QFETCH(int, packages);
        QuotaInfo quota;
        quota.count = 10;
        quota.surplus = 4;
        // The second number differs per package, giving 2/5, 3/5 and 4/5, so rows in the wrong
        // order cannot match.
        for (int i = 0; i < packages; ++i)
            quota.packages.append({5, 2 + i, QStringLiteral("套餐%1").arg(i)});
        QuotaDetailWidget widget(nullptr, &quota);
        // Each package pushes the summary down and the panel's height up by one step. With a font
        // height of 14 the step is 24, so three packages put the summary at 152 and make the
        // height 272.
        const int step = GetAppFontHeight() + 10;
        auto *summary = widget.findChild<QWidget *>(QStringLiteral("widget"));
        QCOMPARE(summary->y(), 80 + packages * step);
        QCOMPARE(widget.height(), 200 + packages * step);
        QCOMPARE(widget.width(), 290);
        QCOMPARE(Text(summary, "total"), QStringLiteral("10"));
        QCOMPARE(Text(summary, "use"), QStringLiteral("6"));
        QCOMPARE(Text(summary, "surplus"), QStringLiteral("剩余可用配额：4"));
        QStringList rows;
        // Package rows are the unnamed labels directly under the panel; the summary's labels sit
        // one level deeper and are left out. Children come in creation order, so a package's name
        // must be created before its numbers.
        for (QLabel *label : widget.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (label->objectName().isEmpty())
                rows.append(
                    QStringLiteral("%1@%2,%3").arg(label->text()).arg(label->x()).arg(label->y()));
        }
        QStringList expected;
        for (int i = 0; i < packages; ++i) {
            expected.append(QStringLiteral("套餐%1@20,%2").arg(i).arg(80 + i * step));
            expected.append(QStringLiteral("%1/5@150,%2").arg(2 + i).arg(80 + i * step));
        }
        QCOMPARE(rows, expected);
    }

    // A surplus above the count is shown as a negative use, 3 - 5 = -2, and is not clamped to
    // zero.
    void quotaUsedIsCountLessSurplus()
    {
        QuotaInfo quota;
        quota.count = 3;
        quota.surplus = 5;
        QuotaDetailWidget widget(nullptr, &quota);
        QCOMPARE(Text(&widget, "use"), QStringLiteral("-2"));
    }

    void quotaHelpOpensThePage()
    {
        QuotaInfo quota;
        QuotaDetailWidget widget(nullptr, &quota);
        widget.show();
        QTest::mouseClick(widget.findChild<CLabelButton *>(QStringLiteral("help")), Qt::LeftButton);
        // Comparing the whole list also proves that one click opens the page just once.
        QCOMPARE(m_opened, QStringList{QuotaDetailWidget::HelpUrl()});
        m_opened.clear();
    }

    void failedLinksInOrder()
    {
        const QList<FailedLink> links = ThreeLinks();
        LinkTaskErrorDialog dialog(nullptr, &links);
        QCOMPARE(Text(&dialog, "tip"), QStringLiteral("3个任务创建失败："));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("云下载失败列表"));
        QTableView *table = dialog.GetTable();
        QCOMPARE(table->columnWidth(0), 427);
        QCOMPARE(table->width(), 641);
        QVERIFY(table->horizontalHeader()->isHidden());
        QCOMPARE(table->model()->rowCount(), 3);
        for (int row = 0; row < links.size(); ++row) {
            const QModelIndex url = table->model()->index(row, 0);
            const QModelIndex reason = table->model()->index(row, 1);
            QCOMPARE(url.data().toString(), links.at(row).url);
            QCOMPARE(url.data(Qt::ToolTipRole).toString(), links.at(row).url);
            QCOMPARE(reason.data().toString(), links.at(row).error);
            QCOMPARE(reason.data(Qt::ToolTipRole).toString(), links.at(row).error);
            QVERIFY(!(table->model()->flags(reason) & Qt::ItemIsEditable));
            QCOMPARE(url.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        }
    }

    // Results are QDialog's codes: 1 is Accepted, 0 is Rejected.
    void failedLinkAnswers_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("retry") << 0 << 1;
        QTest::newRow("cancel") << 1 << 0;
        QTest::newRow("Return retries") << 2 << 1;
        QTest::newRow("Escape") << 3 << 0;
    }

    void failedLinkAnswers()
    {
        QFETCH(int, how);
        QFETCH(int, result);
        const QList<FailedLink> links = ThreeLinks();
        LinkTaskErrorDialog dialog(nullptr, &links);
        dialog.show();
        if (how == 0)
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("retry")),
                              Qt::LeftButton);
        else if (how == 1)
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cancel")),
                              Qt::LeftButton);
        else
            QTest::keyClick(&dialog, how == 2 ? Qt::Key_Return : Qt::Key_Escape);
        // A new dialog's result is already 0, so only its closing shows that cancel or Escape was
        // handled.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
    }
};

VYN_TEST_MAIN(TestOfflinePopups)
#include "tst_offlinepopups.moc"

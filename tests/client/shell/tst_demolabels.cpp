// The main window's label panel over the demo's drive, offscreen against the
// fake service: a press on each label's row opens the list of the files that
// carry that label, and their rows show the label's colour dot.
#include "client/browser/CFileItem.h"
#include "client/browser/CFileLabelWidget.h"
#include "client/browser/CFileView.h"
#include "client/browser/FileSystemUI.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/FileListRequest.h"
#include "client/shell/MainWindow.h"
#include "client/widgets/CTextLabel.h"
#include "client/widgets/NaviatorItem.h"
#include "testing/fakeservice/DemoDrive.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/FakeApi.h"
#include "testing/support/FilesPageFixture.h"
#include "testing/support/TestMain.h"
#include "testing/support/X11Desktop.h"
#include "tests/client/shell/FilesWindowFixture.h"
#include "tests/client/shell/MainWindowTestStart.h"

#include <memory>

namespace {
const int kWait = 20000;
// How far a painted dot may stray from its label's colour.
const int kDotTolerance = 8;

struct DemoLabel
{
    QString id;
    QColor colour;
    // id -> name of the account's files that carry the label.
    QMap<QString, QString> files;
};

// Whether the name label paints a dot of that colour right of its text.
bool ShowsDot(CTextLabel *name, const QColor &colour)
{
    // Straight colours, as the dot's were given.
    const QImage image = name->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const int textEnd = name->fontMetrics().horizontalAdvance(name->text());
    return X11Desktop::HasColour(
        image, QRect(textEnd, 0, image.width() - textEnd, image.height()), colour, kDotTolerance);
}
} // namespace

class TestDemoLabels : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    FilesWindowFixture::Session m_session;
    std::unique_ptr<MainWindow> m_window;

    DemoLabel Label(const QString &name)
    {
        return m_api->Service().Edit([&](FakeState &state) {
            DemoLabel found;
            for (const FakeLabel &label : state.Record(FakeApi::kUserId).labels) {
                if (label.name != name)
                    continue;
                found.id = QString::number(label.id);
                found.colour = QColor(label.color);
            }
            for (const FakeEntry &entry : state.Entries()) {
                const QVariantList labels = entry.fields.value(QStringLiteral("labels")).toList();
                if (entry.userId == FakeApi::kUserId && labels.contains(found.id.toLongLong()))
                    found.files.insert(QString::number(entry.id), entry.name);
            }
            return found;
        });
    }

private slots:
    void initTestCase()
    {
        StartMainWindowTests();
        // As start-up fills them: the palette that turns label colours into dots.
        DataCenter::GetInstance()->InitLabelColors();
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        AddDemoDrive(m_api->Service(), FakeApi::kUserId);
        QVERIFY(m_session.IsValid());
        FilesWindowFixture::QuietWindowHooks();
        FilesPageFixture::SetVip(true);
    }

    void init() { QVERIFY(m_session.Start()); }

    void cleanup()
    {
        m_window.reset();
        m_session.Stop();
    }

    void eachLabelOpensItsFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("工作, a default label") << QStringLiteral("工作");
        QTest::newRow("个人, the other default") << QStringLiteral("个人");
        QTest::newRow("旅行, the account's own") << QStringLiteral("旅行");
    }

    void eachLabelOpensItsFiles()
    {
        QFETCH(QString, name);
        const DemoLabel label = Label(name);
        QVERIFY(!label.id.isEmpty());
        QVERIFY(!label.files.isEmpty());
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        NaviatorItem *row = nullptr;
        for (NaviatorItem *candidate : m_window->LabelPanel()->GetRows()) {
            if (candidate->text() == name)
                row = candidate;
        }
        QVERIFY(row && row->isVisible());

        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(10, row->height() / 2));
        CFileView *view = m_window->FilesPageWidget()->GetCurrentView();
        const auto shown = [view] {
            QStringList ids;
            for (const CNode *child : view->GetFolder().GetChildren())
                ids.append(child->GetId());
            return ids;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!view->IsLoadTimerRunningForTest()
                                     && view->GetFolder().GetId() == QLatin1String(SearchFolderId)
                                     && !shown().isEmpty(),
                                 kWait);
        QStringList ids = shown();
        ids.sort();
        QStringList expected = label.files.keys();
        expected.sort();
        QCOMPARE(ids, expected);
        const QList<FakeRequest> asked
            = m_api->RequestsTo(QStringLiteral("GET"), "/pc/ufile/search");
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.last().params.value(QStringLiteral("file_label")), label.id);

        // Every labelled file the list shows carries the dot.
        int dotted = 0;
        for (const QString &id : label.files.keys()) {
            auto *item = qobject_cast<CFileItem *>(view->GetItemById(id));
            if (!item)
                continue;
            QVERIFY2(ShowsDot(item->GetName(), label.colour), qPrintable(label.files.value(id)));
            ++dotted;
        }
        QVERIFY(dotted > 0);
    }
};

VYN_TEST_MAIN(TestDemoLabels)
#include "tst_demolabels.moc"

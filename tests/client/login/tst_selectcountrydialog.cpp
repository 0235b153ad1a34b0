/*
 * Checks the country picker against a local fake service: how it groups, orders, places and marks
 * countries, what it hands back, and how it copes with a bad list. The application proxy points at
 * the fake service, so the request made while the dialog is constructed lands there. The helpers
 * split the dialog's unnamed buttons into group navigator and country grid, and the tests compare
 * snapshots of them. The service is shared by the tests, so init() restores its routes and empties
 * its request log before each row.
 */
#include "client/core/SettingManager.h"
#include "client/login/selectcountrydialog.h"
#include "common/widgets/CLabelButton.h"
#include "testing/fakeservice/FakeCountries.h"
#include "testing/fakeservice/FakeService.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QNetworkProxy>
#include <QPushButton>

namespace {
const char kPath[] = "/app/1.0/windows/1.0/check/countries";

// A snapshot of the country buttons on view. names and places run in parallel; checked is an index
// into Buttons(dialog, false), or -1 if none is checked. It also fits names as long as hidden
// buttons come after the shown ones.
struct Shown
{
    QStringList names;
    QList<QPoint> places;
    int checked = -1;
};
} // namespace

class TestSelectCountryDialog : public QObject
{
    Q_OBJECT

    FakeService m_service;

    // The navigator's buttons lie in their bar; the countries' on the dialog.
    static QList<CLabelButton *> Buttons(selectcountrydialog &dialog, bool navigator)
    {
        // The order findChildren gives is kept, and the tests on names and positions depend on it.
        QList<CLabelButton *> found;
        for (CLabelButton *button : dialog.findChildren<CLabelButton *>()) {
            if (!button->objectName().isEmpty())
                continue; // the title bar's
            // Comparing the two bools serves both cases: with navigator false, a button is kept
            // when its parent is the dialog itself; with true, when its parent is something else.
            if ((button->parentWidget() != &dialog) == navigator)
                found << button;
        }
        return found;
    }

    static Shown Grid(selectcountrydialog &dialog)
    {
        Shown shown;
        const QList<CLabelButton *> buttons = Buttons(dialog, false);
        for (int i = 0; i < buttons.size(); ++i) {
            // isHidden() tells whether the button itself was hidden. isVisible() would be false
            // throughout a dialog that has not been shown, and givenCountry() reads the grid in
            // that state.
            if (buttons[i]->isHidden())
                continue;
            shown.names << buttons[i]->text();
            shown.places << buttons[i]->pos();
            if (buttons[i]->IsChecked())
                shown.checked = i;
        }
        return shown;
    }

    static QString CheckedGroup(selectcountrydialog &dialog)
    {
        // The labels of checked groups are joined, so two groups checked at once, say A and Z,
        // give a text that matches no expected label.
        QString label;
        for (CLabelButton *button : Buttons(dialog, true)) {
            if (button->IsChecked())
                label += button->text();
        }
        return label;
    }

    static void ClickGroup(selectcountrydialog &dialog, const QString &label)
    {
        // The loop walks a list collected before the click, so buttons that the click adds to the
        // grid do not disturb it. A label that matches nothing clicks nothing.
        for (CLabelButton *button : Buttons(dialog, true)) {
            if (button->text() == label)
                QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    int CountryRequests() const
    {
        int count = 0;
        for (const FakeRequest &request : m_service.Requests())
            count += request.path == kPath ? 1 : 0;
        return count;
    }

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        // Plain HTTP lets the fake service answer as a proxy, where HTTPS would ask for a tunnel
        // first. Encoding is off so that the form fields can be compared as plain text.
        SettingManager::GetInstance()->SetUseHttps(false);
        SettingManager::GetInstance()->SetEncodeRequests(false);
        QVERIFY(m_service.Start());
        // Set after Start(), because the proxy takes its port from the running service.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service.Port()));
    }

    void init()
    {
        // Qt Test calls init() before each data row. unusableList() overrides the countries route
        // or sets a fault, and neither may reach the next row; the cleared log lets request counts
        // start at zero.
        FakeCountries::AddRoutes(m_service);
        m_service.ClearFaults();
        m_service.ClearRequests();
    }

    void cleanupTestCase() { m_service.Stop(); }

    void gridOrderAndPlacement()
    {
        selectcountrydialog dialog(nullptr, 1, "CN");
        dialog.show();
        QCOMPARE(m_service.Requests()[0].form, (QMap<QString, QString>{{"lang", "cn"}}));
        // The common countries are filed under their letters too; a group shows
        // its "all" entries last to first, then its common ones last to first.
        QCOMPARE(CheckedGroup(dialog), QStringLiteral("Z"));
        Shown z = Grid(dialog);
        QCOMPARE(z.names, (QStringList{"智利", "中国台湾", "中国澳门", "中国香港", "中国"}));
        // Four buttons make a row, 132 pixels apart, and rows are 48 apart: the fifth, at index 4,
        // wraps to x 22 and y 91 + 48 = 139.
        QCOMPARE(z.places, (QList<QPoint>{{22, 91}, {154, 91}, {286, 91}, {418, 91}, {22, 139}}));
        // Index 4 is the last name, the country whose code CN was given.
        QCOMPARE(z.checked, 4);

        ClickGroup(dialog, "A");
        QCOMPARE(CheckedGroup(dialog), QStringLiteral("A"));
        QCOMPARE(Grid(dialog).names,
                 (QStringList{
                     "奥地利", "澳大利亚", "爱尔兰", "埃及", "阿联酋", "阿根廷", "阿尔巴尼亚"}));
        // The chosen country is not in this group, so no button may look checked, not even one
        // reused from Z.
        QCOMPARE(Grid(dialog).checked, -1);

        ClickGroup(dialog, "Z"); // the two buttons left over from A are hidden
        QCOMPARE(Grid(dialog).names, z.names);
        // Buttons are reused between groups: Z needed five, A raised the number to seven, and back
        // in Z those seven still exist with two of them hidden.
        QCOMPARE(Buttons(dialog, false).size(), 7);

        ClickGroup(dialog, "常用国家/地区");
        QCOMPARE(Grid(dialog).names.first(), QStringLiteral("新加坡"));
        QCOMPARE(Grid(dialog).names.last(), QStringLiteral("中国"));

        ClickGroup(dialog, "S");
        QVERIFY(Grid(dialog).names[0].endsWith(QChar(0x2026))); // too long for its button
        QCOMPARE(Grid(dialog).names[1], QStringLiteral("沙特阿拉伯"));
    }

    void givenCountry_data()
    {
        // The group is the one the dialog opens on. A known code opens the country's letter group,
        // even for a common country; an unknown or empty code falls back to the common group with
        // nothing checked.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("checked");
        QTest::newRow("a common country") << "JP"
                                          << "R"
                                          << "日本";
        QTest::newRow("another country") << "VN"
                                         << "Y"
                                         << "越南";
        QTest::newRow("a code not in the list") << "XX"
                                                << "常用国家/地区"
                                                << "";
        QTest::newRow("no code") << ""
                                 << "常用国家/地区"
                                 << "";
    }

    void givenCountry()
    {
        QFETCH(QString, code);
        QFETCH(QString, group);
        QFETCH(QString, checked);
        selectcountrydialog dialog(nullptr, 0, code);
        QCOMPARE(CheckedGroup(dialog), group);
        const Shown shown = Grid(dialog);
        // The test for -1 must come first, since it is no valid index. A fresh dialog has had no
        // larger group on view, so no hidden button shifts checked against names.
        QCOMPARE(shown.checked < 0 ? QString() : shown.names[shown.checked], checked);
    }

    void choice_data()
    {
        QTest::addColumn<QString>("click"); // empty: the bottom button
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("dialCode");
        QTest::addColumn<QString>("countryCode");
        QTest::newRow("a country") << "中国香港"
                                   << "中国香港" << 852 << "HK";
        // Leaving by the bottom button also accepts, but yields no name and dial code 0, while the
        // country code passed to the constructor comes back unchanged.
        QTest::newRow("the bottom button") << ""
                                           << "" << 0 << "CN";
    }

    void choice()
    {
        QFETCH(QString, click);
        QFETCH(QString, name);
        QFETCH(int, dialCode);
        QFETCH(QString, countryCode);
        selectcountrydialog dialog(nullptr, 0, "CN");
        dialog.show();
        if (click.isEmpty()) {
            QTest::mouseClick(dialog.findChild<QPushButton *>("button"), Qt::LeftButton);
        } else {
            for (CLabelButton *button : Buttons(dialog, false)) {
                if (button->text() == click && !button->isHidden())
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The selection is read after the dialog has ended, as a caller would do it.
        CountryInfo selected;
        dialog.GetSelection(&selected);
        QCOMPARE(selected.name, name);
        QCOMPARE(selected.dialCode, dialCode);
        QCOMPARE(selected.countryCode, countryCode);
    }

    void backButtonText_data()
    {
        // The mode is the constructor's second argument, and it decides the caption of the bottom
        // button.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("login") << 0 << "使用账号登录";
        QTest::newRow("SMS login") << 1 << "返回短信登录";
        QTest::newRow("registration") << 2 << "返回注册";
        QTest::newRow("phone binding") << 3 << "返回";
    }

    void backButtonText()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        selectcountrydialog dialog(nullptr, mode, "CN");
        QCOMPARE(dialog.findChild<QPushButton *>("button")->text(), text);
    }

    void unusableList_data()
    {
        QTest::addColumn<QByteArray>("reply"); // empty: the service fails
        // A failed request is tried once more, which makes two. A reply that arrives but cannot be
        // used is not asked for again.
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("common");
        QTest::newRow("service down: two attempts") << QByteArray() << 2 << QStringList();
        QTest::newRow("not JSON") << QByteArray("<html>") << 1 << QStringList();
        // The entry itself is well formed, so the empty grid comes from the state alone: true does
        // not pass for the number 1.
        QTest::newRow("state given as true")
            << QByteArray(R"({"state":true,"data":{"cy":[{"code":86,"name":"中国","ios2":"CN",)"
                          R"("word":"Z"}]}})")
            << 1 << QStringList();
        // A wrongly typed dial code does not drop the country. It is still listed, but its dial
        // code becomes 0 instead of 86.
        QTest::newRow("dial code given as text")
            << QByteArray(R"({"state":1,"data":{"cy":[{"code":"86","name":"中国","ios2":"CN",)"
                          R"("word":"Z"}]}})")
            << 1 << QStringList{"中国"};
    }

    void unusableList()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, requests);
        QFETCH(QStringList, common);
        if (reply.isEmpty()) {
            m_service.SetFault("POST", "passport", kPath, FakeFault::WithStatus(503));
        } else {
            m_service.AddRoute(
                "POST",
                "passport",
                kPath,
                [reply](const FakeRequest &, FakeReply &out) { out.body = reply; },
                FakeService::Access::Open);
        }
        // The list is fetched within the constructor, so the requests can be counted on the next
        // line.
        selectcountrydialog dialog(nullptr, 0, QString());
        QCOMPARE(CountryRequests(), requests);
        QCOMPARE(CheckedGroup(dialog), QStringLiteral("常用国家/地区"));
        QCOMPARE(Grid(dialog).names, common);
        // The dialog still ends through its bottom button.
        QTest::mouseClick(dialog.findChild<QPushButton *>("button"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        if (!common.isEmpty()) {
            CountryInfo selected;
            // The dialog has ended by now, but it lives until the end of this scope and its
            // buttons still take clicks.
            QTest::mouseClick(Buttons(dialog, false)[0], Qt::LeftButton);
            dialog.GetSelection(&selected);
            QCOMPARE(selected.dialCode, 0);
        }
    }
};

VYN_TEST_MAIN(TestSelectCountryDialog)
#include "tst_selectcountrydialog.moc"

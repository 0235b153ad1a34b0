// The share dialog against the fake: making and renewing shares, the
// validity options, the access code and the link it builds.
#include "client/api/CRequestHttps.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "client/share/CVisitCodeWnd.h"
#include "client/share/ShareFileWnd.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "resources/VynResources.h"
#include "testing/fakeservice/FakeShareCreateRoutes.h"
#include "testing/support/DialogTest.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDateTime>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>

namespace {
// The fake's clock is set to this moment, so expiry times can be worked out exactly, for example
// kNow + 7 * kDay.
constexpr qint64 kNow = 1750000000;
constexpr qint64 kDay = 86400;

// Formats in local time, like the dialog's label, so the tests don't depend on the machine's time
// zone.
QString Expiry(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy年MM月dd日 hh:mm"));
}

QString ShareUrl(const QString &code)
{
    return ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/s/") + code);
}

// Wraps the data in the envelope of a successful reply, with state true.
QByteArray ShareReply(const QJsonObject &data)
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("state"), true}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}
} // namespace

// Tests make a share in one of two ways. Share runs the request against the fake's own state,
// which Stored can then read back. Answered gives a canned reply instead, for fields and
// combinations that are easier to state than to bring about.
class TestShareFileWnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeApi> m_api;
    // The page a dialog opens from; it outlives the dialog.
    std::unique_ptr<QWidget> m_page;
    // Declared after m_page, which may be its parent, so it is also destroyed before it.
    std::unique_ptr<ShareFileWnd> m_dialog;

    FakeService &Service() { return m_api->Service(); }

    template<typename T>
    T *Child(const char *name) const
    {
        return DialogTest::Child<T>(m_dialog.get(), name);
    }

    QString Text(const char *name) const { return Child<QLabel>(name)->text(); }
    QString Link() const { return Child<QLineEdit>("textEdit")->text(); }
    CheckButton *Switch(const char *name) const { return Child<CheckButton>(name); }

    QString Toast() const { return m_dialog->GetToast()->findChild<QLabel *>()->text(); }

    // Call it before Share. With mark 1 the dialog lets the user choose the access code; with mark
    // 0 it shows the code alone.
    void SetVip(bool vip)
    {
        Service().Edit([vip](FakeState &state) {
            state.Record(FakeApi::kUserId).profile.mark = vip ? 1 : 0;
            return 0;
        });
    }

    QString Share(const QList<qint64> &ids, bool refreshSize = false, bool renew = false)
    {
        QString text;
        // A comma follows each id, the last one too: ids 1 and 2 give "1,2,". The service receives
        // the text in this form.
        for (const qint64 id : ids)
            text += QString::number(id) + QLatin1Char(',');
        return Make(text, refreshSize, renew);
    }

    // For a renewal the text holds a share code and a comma in place of file ids. SetShareFiles
    // takes renew before refreshSize, the reverse of the order here.
    QString Make(const QString &ids, bool refreshSize, bool renew)
    {
        LoginInfo login;
        DataCenter::GetInstance()->GetLoginInfo(&login);
        m_dialog = std::make_unique<ShareFileWnd>(m_page.get());
        // Starts with a marker text, so an empty result proves that the call cleared the error and
        // didn't just leave it alone.
        QString error = QStringLiteral("not touched");
        m_dialog->SetShareFiles(ids, login.cookies, login.userId, &error, renew, refreshSize);
        m_dialog->show();
        return error;
    }

    FakeShare Stored(const QString &code)
    {
        // An unknown code gives a default share and not an error, so empty fields alone don't
        // prove that the share exists.
        return Service().Edit(
            [&](FakeState &state) { return state.Record(FakeApi::kUserId).shares.value(code); });
    }

    // The dialog sends one of these itself when it opens with validity options, so the count is 1
    // before the user changes anything.
    QList<FakeRequest> Updates() const
    {
        return m_api->RequestsTo("POST", "/pc/share/updateshare");
    }

    // What a made share's reply holds, with the fields a test changes.
    static QJsonObject Data(const QJsonObject &changes)
    {
        QJsonObject data{{"share_code", "fixture0001"},
                         {"share_title", "报告.pdf"},
                         {"total_size", "2048"},
                         {"share_ex_time", kNow + 7 * kDay},
                         {"share_ex_duration", "7天"},
                         {"share_duration_options", FakeShareCreateRoutes::DurationOptions()},
                         {"receive_code", "k9m2"},
                         {"sys_receive_code", "k9m2"},
                         {"custom_receive_code", ""},
                         {"define_receive_code", 1},
                         {"share_url", "http://www.vyn.example/s/fixture0001"}};
        // insert replaces a field that is already there, so a test names just the fields that
        // differ from the common reply.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            data.insert(it.key(), it.value());
        return data;
    }

    void Answered(const QJsonObject &changes)
    {
        m_api->Answer("POST", "/pc/share/send", ShareReply(Data(changes)));
        // The id needn't exist in the fake, since the canned reply answers for it. A failed check
        // here leaves this helper but not the calling test.
        QCOMPARE(Share({1}), QString());
    }

private slots:
    void initTestCase()
    {
        InitVynResources();
        WidgetFixture::UseFixedFont();
        CTipWindow::SetTiming({0, 60000, 60000, 0, 0});
    }

    void init()
    {
        m_api = std::make_unique<FakeApi>();
        QVERIFY(m_api->IsRunning());
        // Set before a share is made, because its expiry is counted from this clock.
        Service().Edit([](FakeState &state) {
            state.SetNow(kNow);
            return 0;
        });
    }

    void cleanup()
    {
        // The dialog goes before the page: a parent deletes its children, and the pointer here
        // would then delete the dialog a second time.
        m_dialog.reset();
        m_page.reset();
        m_api.reset();
        CRequestHttps::SetTimeoutMs(30000);
    }

    // The unit is chosen before rounding, so one byte less than a gigabyte, 1023.999 MB, reads as
    // 1024.0 MB. Gigabytes are the largest unit: 3 << 40 bytes read as 3072.0 GB. Zero gives an
    // empty text, and plain bytes have no decimals.
    void formatSizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "";
        QTest::newRow("bytes") << qint64(1023) << "1023 B";
        QTest::newRow("one kilobyte") << qint64(1024) << "1.0 KB";
        QTest::newRow("megabytes") << qint64(1536) * 1024 << "1.5 MB";
        QTest::newRow("just under a gigabyte") << (qint64(1) << 30) - 1 << "1024.0 MB";
        QTest::newRow("terabytes as gigabytes") << (qint64(3) << 40) << "3072.0 GB";
    }

    void formatSizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ShareFileWnd::FormatSizeText(bytes), text);
    }

    // The text starts with the address. Auto-fill adds the password when there is a code, and "#"
    // follows as long as the code switch is on. A name brings line breaks around it, and the code
    // comes last. With the switch off just the address is left, even when the name is asked for.
    void buildLinkText_data()
    {
        QTest::addColumn<bool>("codeOn");
        QTest::addColumn<bool>("autoFill");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("withName");
        QTest::addColumn<QString>("text");
        const QString url = QStringLiteral("http://www.vyn.example/s/fixture0001");
        QTest::newRow("both on, with name")
            << true << true << "k9m2" << true << url + "?password=k9m2#\n报告.pdf\n访问码:k9m2";
        QTest::newRow("both on, without name")
            << true << true << "k9m2" << false << url + "?password=k9m2#访问码:k9m2";
        QTest::newRow("no auto-fill") << true << false << "k9m2" << false << url + "#访问码:k9m2";
        QTest::newRow("no auto-fill, with name")
            << true << false << "k9m2" << true << url + "#\n报告.pdf\n访问码:k9m2";
        QTest::newRow("code switch off") << false << true << "k9m2" << true << url;
        QTest::newRow("no code, with name") << true << true << "" << true << url + "#\n报告.pdf";
        QTest::newRow("no code") << true << true << "" << false << url + "#";
    }

    // The code comes from the label, as for an account that may not choose it.
    void buildLinkText()
    {
        QFETCH(bool, codeOn);
        QFETCH(bool, autoFill);
        QFETCH(QString, code);
        QFETCH(bool, withName);
        QFETCH(QString, text);
        Answered({{"define_receive_code", 0}, {"receive_code", code}});
        Switch("checkBindReceiveCode")->SetChecked(codeOn);
        Switch("checkAutotoken")->SetChecked(autoFill);
        QCOMPARE(m_dialog->BuildLinkText(withName), text);
    }

    void copyPutsTheLinkWithTheName()
    {
        Answered({});
        // Copying uses the form with the name, while the line edit in the dialog shows the form
        // without it.
        m_dialog->on_copyBtn_clicked();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("http://www.vyn.example/s/fixture0001?password=k9m2#\n"
                                "报告.pdf\n访问码:k9m2"));
        QCOMPARE(Toast(), QStringLiteral("复制成功"));
    }

    void durationOptionsInKeyTextOrder()
    {
        // Adds a fifth option, so that the order by text and the order by number differ in more
        // than one place.
        QJsonObject options = FakeShareCreateRoutes::DurationOptions();
        options.insert(QStringLiteral("30"), QStringLiteral("30天"));
        Answered({{"share_duration_options", options}});
        QList<QAbstractButton *> buttons = m_dialog->GetDurationGroup()->buttons();
        // The group doesn't promise its buttons in the order they stand, so they are sorted from
        // left to right.
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
            return a->x() < b->x();
        });
        QStringList texts;
        QList<int> ids;
        for (QAbstractButton *button : buttons) {
            texts.append(button->text());
            ids.append(m_dialog->GetDurationGroup()->id(button));
        }
        // Keys are compared as text, so "15" and "30" come before "7". The unlimited option has id
        // 0 and stands last.
        QCOMPARE(texts, (QStringList{"1天", "15天", "30天", "7天", "长期"}));
        QCOMPARE(ids, (QList<int>{1, 15, 30, 7, 0}));
        QCOMPARE(buttons.last()->width(), 60);
        // right() is the last pixel inside the button, so + 1 gives the first free one and 5 is
        // the gap.
        for (int i = 1; i < buttons.size(); ++i)
            QCOMPARE(buttons.at(i)->x(), buttons.at(i - 1)->geometry().right() + 1 + 5);
        QCOMPARE(m_dialog->GetDurationGroup()->checkedId(), 7);
        // The reply's "7天" selects option 7, and opening the dialog sends that choice to the
        // service once.
        QCOMPARE(Updates().size(), 1);
        QCOMPARE(Updates().first().form.value("share_duration"), QStringLiteral("7"));
    }

    // The files page, which the dialog opens from, gives all its children a
    // transparent background; the options must still show their circles.
    void optionsShowTheirCirclesOverTheFilesPage()
    {
        // The page must exist before the share is made, because Make passes it as the dialog's
        // parent and its style sheet reaches the options that way.
        m_page = std::make_unique<QWidget>();
        m_page->setStyleSheet(
            QStringLiteral("background-color: transparent;\ncolor:#6e6e6e;\nborder:none;"));
        Answered({});
        const QList<QAbstractButton *> options = m_dialog->GetDurationGroup()->buttons();
        QCOMPARE(options.size(), 4);
        for (QAbstractButton *option : options) {
            // A checked option draws a filled mark, which would hide a missing outline.
            if (option->isChecked())
                continue;
            QImage picture(option->size(), QImage::Format_ARGB32);
            // On a white ground, the transparent background adds nothing dark, so darker pixels
            // come from the drawn circle.
            picture.fill(Qt::white);
            option->render(&picture);
            const int side = option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth);
            bool outlined = false;
            for (int y = 0; y < picture.height(); ++y) {
                // Looks just at the strip as wide as the indicator, so the text beside it can't
                // count. A grey below 0xE0 is clearly darker than the white ground.
                for (int x = 0; x < side; ++x)
                    outlined = outlined || qGray(picture.pixel(x, y)) < 0xE0;
            }
            QVERIFY2(outlined, qPrintable(option->text()));
        }
    }

    void durationMatchingNoOption()
    {
        // "3天" is none of the offered options, so no button is checked, the expiry labels are
        // hidden and -1 goes to the service.
        Answered({{"share_ex_duration", "3天"}});
        QCOMPARE(m_dialog->GetDurationGroup()->checkedId(), -1);
        QVERIFY(Child<QLabel>("fExTime")->isHidden());
        QVERIFY(Child<QLabel>("file_expect_time")->isHidden());
        QCOMPARE(Updates().size(), 1);
        QCOMPARE(Updates().first().form.value("share_duration"), QStringLiteral("-1"));
        // The link and code rows moved up into the free row.
        QCOMPARE(Child<QWidget>("widget2")->y(), 180 - 25);
    }

    void madeAgainstTheFake()
    {
        const qint64 folder = m_api->AddFolder(QStringLiteral("旅行"));
        m_api->AddFile(QStringLiteral("a.jpg"), QByteArray(3000, 'a'), folder);
        // The size shown for a folder is that of its contents: 3000 bytes divided by 1024 are
        // about 2.93, shown as 2.9 KB.
        QCOMPARE(Share({folder}), QString());
        const QString code = m_dialog->GetShareCode();
        QCOMPARE(code.size(), 11);
        const FakeShare stored = Stored(code);
        QCOMPARE(stored.receiveCode.size(), 4);
        QCOMPARE(Text("fName"), QStringLiteral("旅行"));
        QCOMPARE(Text("fSize"), QStringLiteral("2.9 KB"));
        QCOMPARE(Text("fExTime"), Expiry(kNow + 7 * kDay));
        QCOMPARE(m_dialog->GetDurationGroup()->checkedId(), 7);
        // An account that may not choose its code sees the code alone.
        QVERIFY(Child<QWidget>("widget_receivecode")->isHidden());
        QCOMPARE(Text("receivecode"), stored.receiveCode);
        QCOMPARE(Link(),
                 ShareUrl(code) + QStringLiteral("?password=%1#访问码:%1").arg(stored.receiveCode));
        const QList<FakeRequest> sent = m_api->RequestsTo("POST", "/pc/share/send");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().form.value("ignore_warn"), QStringLiteral("1"));
        // The id goes out with its closing comma.
        QCOMPARE(sent.first().form.value("file_ids"), QString::number(folder) + ",");
    }

    void warnedCheckTakesTheSizeFromTheDetails_data()
    {
        QTest::addColumn<bool>("refreshSize");
        QTest::addColumn<QString>("size");
        QTest::newRow("warned: the share's own size") << true << "100 B";
        QTest::newRow("not warned: the reply's size") << false << "150 B";
    }

    // The reply to making the share counts both files, 100 + 50 = 150 bytes, while the share
    // itself holds 100. Only with refreshSize does the dialog ask for the details and show the
    // smaller figure, at the cost of one more request.
    void warnedCheckTakesTheSizeFromTheDetails()
    {
        QFETCH(bool, refreshSize);
        QFETCH(QString, size);
        const qint64 file = m_api->AddFile(QStringLiteral("a.txt"), QByteArray(100, 'a'));
        const qint64 torrent = m_api->AddFile(QStringLiteral("b.torrent"), QByteArray(50, 'b'));
        QCOMPARE(Share({file, torrent}, refreshSize), QString());
        QCOMPARE(Text("fSize"), size);
        QCOMPARE(m_api->RequestsTo("GET", "/pc/share/shareinfo").size(), refreshSize ? 1 : 0);
    }

    void durationChangeGoesToTheService()
    {
        const qint64 file = m_api->AddFile(QStringLiteral("a.txt"), "a");
        QCOMPARE(Share({file}), QString());
        const QString code = m_dialog->GetShareCode();
        // The unlimited option has id 0 as a button but goes to the service as -1.
        m_dialog->GetDurationGroup()->button(0)->click();
        QCOMPARE(Toast(), QStringLiteral("变更成功"));
        QCOMPARE(Stored(code).duration, QStringLiteral("-1"));
        QVERIFY(Child<QLabel>("fExTime")->isHidden());
        // Going back to a limited validity must bring the hidden expiry label back with the new
        // date.
        m_dialog->GetDurationGroup()->button(15)->click();
        QCOMPARE(Stored(code).expireTime, kNow + 15 * kDay);
        QVERIFY(!Child<QLabel>("fExTime")->isHidden());
        QCOMPARE(Text("fExTime"), Expiry(kNow + 15 * kDay));
    }

    void refusedDurationChangeRestoresTheApplied()
    {
        const qint64 file = m_api->AddFile(QStringLiteral("a.txt"), "a");
        QCOMPARE(Share({file}), QString());
        // Set after the share is made, so the update sent on opening still succeeds and 7 days is
        // the applied value to return to.
        m_api->Answer("POST", "/pc/share/updateshare", Json("{'state':false,'error':'busy'}"));
        m_dialog->GetDurationGroup()->button(1)->click();
        QCOMPARE(Toast(), QStringLiteral("变更失败"));
        QCOMPARE(m_dialog->GetDurationGroup()->checkedId(), 7);
        QCOMPARE(Stored(m_dialog->GetShareCode()).duration, QStringLiteral("7"));
    }

    void customCodeThroughTheEditor()
    {
        // Has to come before the share is made, or the dialog would show the code as a plain label
        // without the choice.
        SetVip(true);
        const qint64 file = m_api->AddFile(QStringLiteral("a.txt"), "a");
        QCOMPARE(Share({file}), QString());
        const QString code = m_dialog->GetShareCode();
        const QString system = Stored(code).systemCode;
        auto *systemRadio = Child<QRadioButton>("radiosysreceivecode");
        auto *customRadio = Child<QRadioButton>("radiocustomreceivecode");
        QVERIFY(!Child<QWidget>("widget_receivecode")->isHidden());
        QVERIFY(Child<QLabel>("receivecode")->isHidden());
        QCOMPARE(systemRadio->text(), system);
        QVERIFY(systemRadio->isChecked());
        // There is no custom code yet, so its option stays hidden until the editor has set one.
        QVERIFY(customRadio->isHidden());
        // The editor is modal and blocks the call below, so the function that fills it in must be
        // registered first.
        DialogTest::WhenModal<CVisitCodeWnd>([](CVisitCodeWnd *editor) {
            QTest::keyClicks(DialogTest::Child<QLineEdit>(editor, "newlineEdit"), "ab12");
            editor->accept();
        });
        m_dialog->on_btnChangeVerifycode_clicked();
        QCOMPARE(Toast(), QStringLiteral("变更成功"));
        QCOMPARE(Stored(code).receiveCode, QStringLiteral("ab12"));
        QVERIFY(!customRadio->isHidden());
        QVERIFY(customRadio->isChecked());
        // Id 2 is the custom code and id 1 the one given by the service.
        QCOMPARE(m_dialog->GetCodeGroup()->checkedId(), 2);
        QCOMPARE(Link(), ShareUrl(code) + QStringLiteral("?password=ab12#访问码:ab12"));
        // Back to the service's code.
        systemRadio->click();
        QCOMPARE(Stored(code).receiveCode, system);
        QVERIFY(Link().endsWith(QStringLiteral("访问码:") + system));
    }

    void refusedCodeChangeRestoresTheApplied()
    {
        // The reply holds a custom code, but the code in use is the service's k9m2. Both options
        // are therefore shown, with the service's checked.
        Answered({{"custom_receive_code", "ab12"}});
        auto *customRadio = Child<QRadioButton>("radiocustomreceivecode");
        QVERIFY(!customRadio->isHidden());
        QCOMPARE(m_dialog->GetCodeGroup()->checkedId(), 1);
        m_api->Answer(
            "POST", "/pc/share/updateshare", Json("{'state':false,'error':'访问码无效'}"));
        customRadio->click();
        QCOMPARE(Toast(), QStringLiteral("访问码无效"));
        // The click has already moved the selection, so a refusal must move it back, and the link
        // must keep the old code.
        QCOMPARE(m_dialog->GetCodeGroup()->checkedId(), 1);
        QVERIFY(Link().endsWith(QStringLiteral("访问码:k9m2")));
    }

    void codeSwitchOffRemovesTheCode()
    {
        SetVip(true);
        const qint64 file = m_api->AddFile(QStringLiteral("a.txt"), "a");
        QCOMPARE(Share({file}), QString());
        const QString code = m_dialog->GetShareCode();
        QTest::mouseClick(Switch("checkBindReceiveCode"), Qt::LeftButton);
        const FakeRequest last = Updates().last();
        // The field has to be sent and be empty. Its value alone would read as empty for a missing
        // field too.
        QVERIFY(last.form.contains("receive_code"));
        QCOMPARE(last.form.value("receive_code"), QString());
        QCOMPARE(Stored(code).receiveCode, QString());
        QCOMPARE(Link(), ShareUrl(code));
        QVERIFY(Child<QWidget>("widget_receivecode")->isHidden());
        QVERIFY(Switch("checkAutotoken")->isHidden());
        // The switch moves left into the place of the hidden code row.
        QCOMPARE(Switch("checkBindReceiveCode")->x(), Child<QWidget>("widget_receivecode")->x());
    }

    void refusedSwitchFlipsBack()
    {
        Answered({});
        // A reply that can't be parsed counts as a refusal: the switch, already flipped by the
        // click, goes back on and a message is shown.
        m_api->Answer("POST", "/pc/share/updateshare", "not json");
        QTest::mouseClick(Switch("checkBindReceiveCode"), Qt::LeftButton);
        QVERIFY(Switch("checkBindReceiveCode")->IsChecked());
        QVERIFY(!Toast().isEmpty());
        QVERIFY(!Child<QWidget>("widget_receivecode")->isHidden());
    }

    void shareWithoutCodeStartsSwitchedOff()
    {
        // With neither a used nor a service code, the switch starts off and the link is the bare
        // address, without the "#" it has while the switch is on.
        Answered({{"receive_code", ""}, {"sys_receive_code", ""}});
        QVERIFY(!Switch("checkBindReceiveCode")->IsChecked());
        QCOMPARE(Link(), QStringLiteral("http://www.vyn.example/s/fixture0001"));
    }

    void boundCodeHidesTheSwitch()
    {
        Answered({{"bind_receive_code", 1}});
        QVERIFY(Switch("checkBindReceiveCode")->isHidden());
    }

    // Where the service gives words for its refusal, they become the error. A refusal without
    // words, a missing answer and a renewal reply with an empty code all give the general network
    // text.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<bool>("renew");
        QTest::addColumn<QString>("error");
        QTest::newRow("making refused")
            << QByteArray("/pc/share/send") << Json("{'state':false,'error':'文件不存在'}") << false
            << false << "文件不存在";
        QTest::newRow("making refused without words")
            << QByteArray("/pc/share/send") << Json("{'state':false}") << false << false
            << "网络异常，请刷新重试";
        QTest::newRow("making without answer") << QByteArray("/pc/share/send") << QByteArray()
                                               << true << false << "网络异常，请刷新重试";
        QTest::newRow("renewal refused")
            << QByteArray("/pc/share/reshare") << Json("{'state':false,'error':'该分享不能续期'}")
            << false << true << "该分享不能续期";
        QTest::newRow("renewal without a code")
            << QByteArray("/pc/share/reshare") << Json("{'state':true,'data':{'share_code':''}}")
            << false << true << "网络异常，请刷新重试";
        QTest::newRow("renewal details without answer")
            << QByteArray("/pc/share/shareinfo") << QByteArray() << true << true
            << "网络异常，请刷新重试";
    }

    void failures()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, reply);
        QFETCH(bool, hang);
        QFETCH(bool, renew);
        QFETCH(QString, error);
        const qint64 file = m_api->AddFile(QStringLiteral("a.txt"), "a");
        // This first share must succeed. Its code is what the renewal rows renew, so the fault,
        // the canned reply and the short timeout are set after it.
        QCOMPARE(Share({file}), QString());
        const QString code = m_dialog->GetShareCode();
        CRequestHttps::SetTimeoutMs(300);
        // The details are read with GET, while making and renewing use POST. A fault or reply set
        // for the wrong method wouldn't meet the request.
        const QString method
            = path.endsWith("shareinfo") ? QStringLiteral("GET") : QStringLiteral("POST");
        if (hang)
            Service().SetFault(method, "webapi", path, FakeFault::Hanging());
        else
            m_api->Answer(method, path, reply);
        // A renewal passes the share's code where making passes file ids.
        QCOMPARE(renew ? Make(code + ",", false, true) : Share({file}), error);
    }

    void renewalMakesAnExpiredShareValid()
    {
        const qint64 file = m_api->AddFile(QStringLiteral("a.txt"), "a");
        QCOMPARE(Share({file}), QString());
        const QString code = m_dialog->GetShareCode();
        Service().Edit([](FakeState &state) {
            // The share ran for 7 days, so a day later it has expired.
            state.SetNow(kNow + 8 * kDay);
            return 0;
        });
        // Making the share already sent an update, so the later check compares with this count and
        // not with zero.
        const int updates = Updates().size();
        QCOMPARE(Make(code + ",", false, true), QString());
        // The new validity counts from the renewal and not from the old end: 8 days passed plus 7
        // gives kNow + 15 days.
        QCOMPARE(Stored(code).expireTime, kNow + 15 * kDay);
        // A renewed share offers no options, so its validity is shown as plain text in their
        // place.
        QCOMPARE(Text("fexpireTime"), QStringLiteral("7天"));
        QVERIFY(!Child<QLabel>("fexpireTime")->isHidden());
        QVERIFY(Child<QRadioButton>("radioBtn1")->isHidden());
        QVERIFY(m_dialog->GetDurationGroup()->buttons().isEmpty());
        // Without options there is no validity to apply.
        QCOMPARE(Updates().size(), updates);
    }
};

VYN_TEST_MAIN(TestShareFileWnd)
#include "tst_sharefilewnd.moc"

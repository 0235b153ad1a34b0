/*
 * Checks that login, logout and user records survive being written and read back, and that a
 * service reply fills them correctly. The tests write through StoreLoginReply, DataCenter,
 * CLoginData or the record's own JSON form, then read the result back and compare. DataCenter and
 * SettingManager are singletons whose contents outlast a test, so the environment returns to 0
 * before each one, and tests that read DataCenter call ResetModels first.
 */
#include "client/core/CLoginData.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/login/LoginReply.h"
#include "client/records/LoginInfo.h"
#include "client/records/LogoutInfo.h"
#include "client/records/QrcodeInfo.h"
#include "client/records/UserInfo.h"
#include "testing/support/TestMain.h"

#include <QJsonDocument>

class TestLoginRecords : public QObject
{
    Q_OBJECT

private:
    // Text that does not parse to a JSON object becomes an empty object without any error, so a
    // typo in a literal shows only in what StoreLoginReply makes of it.
    static QJsonObject Reply(const char *json) { return QJsonDocument::fromJson(json).object(); }

    // Storing an empty login record also drops an earlier logout, as the "empty" row of
    // logoutEndsWithItsSession checks. A test that needs a logout must therefore set it after this
    // call.
    static void ResetModels()
    {
        DataCenter *center = DataCenter::GetInstance();
        center->SetLoginInfo({}, QString(), 0);
        center->SetUserInfo(UserInfo(), true, true);
    }

private slots:
    // Runs before every data row too, which matters because testGatewayCookie leaves the
    // environment at 2 after its last row.
    void init() { SettingManager::GetInstance()->SetEnvironment(0); }

    void jsonRoundTrip()
    {
        LoginInfo info;
        info.userId = QStringLiteral("10001");
        info.cookies.insert(QStringLiteral("cookie"), QStringLiteral("UID=a;SEID=b;"));
        const QString json = info.ToJson();
        const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
        // QJsonObject returns its keys sorted, so the order here does not depend on how ToJson
        // inserts them. Comparing the whole list also catches an extra field.
        QCOMPARE(object.keys(), QStringList({"cookie", "uid"}));

        LoginInfo back;
        QVERIFY(back.FromJson(json));
        QCOMPARE(back.userId, info.userId);
        QCOMPARE(back.cookies, info.cookies);
    }

    void fromJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("valid");
        // The outer "cookie" is the whole map and the inner one is an entry in it, the same key
        // jsonRoundTrip inserts.
        QTest::newRow("user and one cookie") << R"({"uid":"5","cookie":{"cookie":"x=1;"}})" << true;
        QTest::newRow("empty cookie object") << R"({"uid":"5","cookie":{}})" << false;
        QTest::newRow("no uid") << R"({"cookie":{"cookie":"x=1;"}})" << false;
        // The number 5 is not converted to text: a uid of the wrong type refuses the whole record,
        // although its cookie is usable.
        QTest::newRow("uid not a string") << R"({"uid":5,"cookie":{"cookie":"x"}})" << false;
        QTest::newRow("not json") << "uid=5" << false;
    }

    void fromJson()
    {
        QFETCH(QString, json);
        QFETCH(bool, valid);
        LoginInfo info;
        QCOMPARE(info.FromJson(json), valid);
    }

    void testGatewayCookie_data()
    {
        QTest::addColumn<int>("environment");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // A null string means that no cookie entry is inserted at all, which differs from
        // inserting an empty one.
        QTest::newRow("production keeps empty") << 0 << QString() << QString();
        QTest::newRow("production keeps text") << 0 << "UID=1;"
                                               << "UID=1;";
        QTest::newRow("gateway prepends") << 2 << "UID=1;"
                                          << "WUNDRAPLEX=1;UID=1;";
        QTest::newRow("gateway fills empty") << 2 << QString() << "WUNDRAPLEX=1;";
        // The marker stands last here, not first, so it must be recognised anywhere in the text.
        // It is neither added twice nor moved to the front.
        QTest::newRow("gateway keeps present") << 2 << "UID=1;WUNDRAPLEX=1;"
                                               << "UID=1;WUNDRAPLEX=1;";
    }

    void testGatewayCookie()
    {
        QFETCH(int, environment);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        SettingManager::GetInstance()->SetEnvironment(environment);
        CLoginData model;
        LoginInfo fresh;
        model.GetLoginInfo(&fresh);
        // Even a model nothing was stored in yields a cookie in environment 2, while in
        // environment 0 its map is empty.
        QCOMPARE(fresh.cookies.isEmpty(), environment != 2);

        LoginInfo info;
        if (!stored.isNull())
            info.cookies.insert(QStringLiteral("cookie"), stored);
        model.SetLoginInfo(info);
        LoginInfo out;
        model.GetLoginInfo(&out);
        QCOMPARE(out.cookies.value(QStringLiteral("cookie")), expected);
    }

    void storeLoginReplyKeepsEarlierCookies()
    {
        ResetModels();
        DataCenter *center = DataCenter::GetInstance();
        center->SetLoginInfo({{"cookie", "PHPSESSID=p1;"}}, QString(), 0);
        QVERIFY(StoreLoginReply(Reply(R"({"state":true,"data":{
            "user_id":10001,"user_name":"demo","bind_mobile":1,"passwd_reset":1,
            "cookie":{"UID":"u","SEID":"s","CID":"c"}}})")));
        LoginInfo info;
        center->GetLoginInfo(&info);
        // The earlier session cookie stays in front, then UID, SEID and CID follow in that fixed
        // order, and the user id is appended as a cookie of its own.
        QCOMPARE(info.cookies.value("cookie"),
                 QStringLiteral("PHPSESSID=p1;UID=u;SEID=s;CID=c;user_id=10001;"));
        QCOMPARE(info.userId, QStringLiteral("10001"));
        QCOMPARE(info.passwdReset, 1);
        UserInfo user;
        center->GetUserInfo(&user);
        QCOMPARE(user.userName, QStringLiteral("demo"));
        QVERIFY(user.bindMobile);
    }

    void storeLoginReplyUserIds_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("stored");
        QTest::newRow("number") << "123"
                                << "123";
        // This is 2^32 + 5, so an id cut to 32 bits would come out as 5.
        QTest::newRow("above 32 bits") << "4294967301"
                                       << "4294967301";
        // An id may also arrive as text. This one is 2^33, which would become 0 in 32 bits.
        QTest::newRow("text") << R"("8589934592")"
                              << "8589934592";
        QTest::newRow("zero") << "0" << QString();
        QTest::newRow("negative") << "-5" << QString();
        QTest::newRow("fraction") << "1.5" << QString();
        QTest::newRow("letters") << R"("12a")" << QString();
        QTest::newRow("null") << "null" << QString();
    }

    void storeLoginReplyUserIds()
    {
        QFETCH(QString, userId);
        QFETCH(QString, stored);
        ResetModels();
        // The row's text is pasted in as raw JSON, so its own quotes decide the type: 123 arrives
        // as a number, while "12a" in quotes arrives as a string.
        const QByteArray json = R"({"data":{"user_id":)" + userId.toUtf8()
                                + R"(,"user_name":"n","cookie":{"UID":"u"}}})";
        QCOMPARE(StoreLoginReply(Reply(json.constData())), !stored.isEmpty());
        LoginInfo info;
        DataCenter::GetInstance()->GetLoginInfo(&info);
        QCOMPARE(info.userId, stored.isEmpty() ? QString() : stored);
        if (stored.isEmpty()) {
            // A refused id must leave no trace: the UID the reply brought along is not stored
            // either.
            QVERIFY(info.cookies.isEmpty());
            return;
        }
        QVERIFY(info.cookies.value("cookie").endsWith("user_id=" + stored + ";"));
    }

    void storeLoginReplyWithoutNameLeavesUser()
    {
        ResetModels();
        DataCenter *center = DataCenter::GetInstance();
        UserInfo before;
        before.userName = QStringLiteral("kept");
        before.bindMobile = false;
        center->SetUserInfo(before, false, false);
        // Without user_name the user record stays as it was, so bind_mobile 1 does not turn
        // bindMobile on. The login part is stored all the same.
        QVERIFY(StoreLoginReply(Reply(R"({"data":{"user_id":9,"bind_mobile":1}})")));
        UserInfo after;
        center->GetUserInfo(&after);
        QCOMPARE(after.userName, QStringLiteral("kept"));
        QVERIFY(!after.bindMobile);
        LoginInfo info;
        center->GetLoginInfo(&info);
        // A reply without cookies still writes the three names, with empty values, ahead of the
        // user id.
        QCOMPARE(info.cookies.value("cookie"), QStringLiteral("UID=;SEID=;CID=;user_id=9;"));
    }

    // A logout belongs to the session it ended: a new login record, of any
    // kind of sign-in, starts without it; what changes within a session keeps it.
    void logoutEndsWithItsSession_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("password or SMS sign-in") << "reply" << false;
        QTest::newRow("saved sign-in") << "record" << false;
        QTest::newRow("QR-code sign-in") << "qrcode" << false;
        QTest::newRow("abandoned sign-in") << "empty" << false;
        QTest::newRow("cookie set by a reply") << "cookie" << true;
        QTest::newRow("QR-code status") << "status" << true;
    }

    void logoutEndsWithItsSession()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        ResetModels();
        DataCenter *center = DataCenter::GetInstance();
        // Set after ResetModels, whose SetLoginInfo call would otherwise clear it again.
        center->SetLogoutInfo(true, QStringLiteral("kicked"));
        LoginInfo login;
        login.userId = QStringLiteral("10001");
        login.cookies.insert(QStringLiteral("cookie"), QStringLiteral("UID=a;"));
        if (change == "reply") {
            QVERIFY(StoreLoginReply(Reply(R"({"data":{"user_id":10001,"user_name":"x"}})")));
        } else if (change == "record") {
            center->SetLoginInfo(login.cookies, login.userId, 0);
        } else if (change == "qrcode") {
            QrcodeInfo qrcode;
            qrcode.status = 3;
            center->SetQrcodeSignIn(qrcode, login);
        } else if (change == "empty") {
            center->SetLoginInfo({}, QString(), 0);
        } else if (change == "cookie") {
            // Editing the map in place is not a new record, so the logout stays. The entry is
            // missing after the reset, so the [] operator creates it empty before the text is
            // appended.
            center->EditLoginCookies([](QMap<QString, QString> *cookies) {
                (*cookies)[QStringLiteral("cookie")] += QStringLiteral("PHPSESSID=p;");
                return true;
            });
        } else {
            center->SetQrcodeInfo(
                1, 1, QString(), QString(), 0, QString(), QString(), QString(), {});
        }
        LogoutInfo logout;
        center->GetLogoutInfo(&logout);
        QCOMPARE(logout.logout, kept);
        // The reason goes together with the flag; a cleared logout must not keep the old text.
        QCOMPARE(logout.reason, kept ? QStringLiteral("kicked") : QString());
    }
};

VYN_TEST_MAIN(TestLoginRecords)
#include "tst_loginrecords.moc"

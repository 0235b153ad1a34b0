#include "client/api/Requester.h"
#include "testing/support/TestMain.h"

class TestRequester : public QObject
{
    Q_OBJECT

private slots:
    void parseStateReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::newRow("state true") << QByteArray(R"({"state":true})") << 1;
        QTest::newRow("state false") << QByteArray(R"({"state":false,"error":"失败"})") << -1;
        QTest::newRow("state as text") << QByteArray(R"({"state":"true"})") << -1;
        QTest::newRow("state missing") << QByteArray(R"({"data":{}})") << -1;
        QTest::newRow("array") << QByteArray("[1,2]") << -1;
        QTest::newRow("not json") << QByteArray("<html>") << -1;
    }

    void parseStateReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        QCOMPARE(Requester::GetInstance()->ParseStateReply(reply), result);
    }

    void formValuesAreEscaped()
    {
        const QString form = Requester::FormText(
            {{"account", "a+b&c=d"}, {"name", QStringLiteral("新建 文件夹")}, {"cid", "0"}});
        QCOMPARE(form,
                 QStringLiteral("account=a%2Bb%26c%3Dd&name=%E6%96%B0%E5%BB%BA%20%E6%96%87"
                                "%E4%BB%B6%E5%A4%B9&cid=0"));
    }
};

VYN_TEST_MAIN(TestRequester)
#include "tst_requester.moc"

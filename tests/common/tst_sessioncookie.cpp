/*
 * Runs SessionCookie::Merge over a table of stored cookie texts and received header texts. Each
 * row gives the text before, the headers, the text expected after and the pairs reported as
 * merged, and merge() checks both results of the one call. Rows that refuse their input expect the
 * stored text back unchanged and an empty list. The last test covers the form of the pairs that is
 * meant for logs.
 */
#include "common/SessionCookie.h"
#include "testing/support/TestMain.h"

class TestSessionCookie : public QObject
{
    Q_OBJECT

private slots:
    void merge_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("setCookie");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("merged");
        const QString stored = QStringLiteral("UID=1;PHPSESSID=old;CID=3");
        // The stored text has no closing semicolon but the result has one; rows that merge nothing
        // expect no semicolon to be added.
        QTest::newRow("new value replaced in place, text ends with ;")
            << stored << "PHPSESSID=new; path=/"
            << "UID=1;PHPSESSID=new;CID=3;" << QStringList{"PHPSESSID=new"};
        QTest::newRow("same value changes nothing") << "UID=1;PHPSESSID=new;"
                                                    << "PHPSESSID=new; path=/"
                                                    << "UID=1;PHPSESSID=new;" << QStringList();
        QTest::newRow("missing pair appended")
            << stored << "acw_tc=t1; path=/"
            << "UID=1;PHPSESSID=old;CID=3;acw_tc=t1;" << QStringList{"acw_tc=t1"};
        QTest::newRow("into an empty text") << QString() << "USERSESSIONID=u"
                                            << "USERSESSIONID=u;" << QStringList{"USERSESSIONID=u"};
        QTest::newRow("a blank before the name is not merged")
            << stored << "path=/; acw_tc=t1" << stored << QStringList();
        QTest::newRow("other cookies are not merged")
            << stored << "UID=2; path=/" << stored << QStringList();
        QTest::newRow("a value holding = is no pair")
            << stored << "PHPSESSID=a=b" << stored << QStringList();
        // The bare name is neither given the new value nor joined by a second PHPSESSID pair.
        QTest::newRow("a stored item without value is kept") << "UID=1;PHPSESSID;"
                                                             << "PHPSESSID=new"
                                                             << "UID=1;PHPSESSID;" << QStringList();
        QTest::newRow("a name is matched whole, not as a prefix")
            << "UID=1;PHPSESSIDX=keep;"
            << "PHPSESSID=new"
            << "UID=1;PHPSESSIDX=keep;PHPSESSID=new;" << QStringList{"PHPSESSID=new"};
        QTest::newRow("a longer name is no session cookie")
            << stored << "PHPSESSIDX=evil" << stored << QStringList();
        QTest::newRow("a carriage return in the value is refused")
            << stored << "PHPSESSID=a\rX-Injected: 1" << stored << QStringList();
        // A hex escape takes in every hex digit that follows, so \x01b is the single character
        // 0x1B and the value is "a" plus that character.
        QTest::newRow("another control character is refused")
            << stored << QStringLiteral("acw_tc=a\x01b") << stored << QStringList();
        QTest::newRow("a tab is refused") << stored << "acw_tc=a\tb" << stored << QStringList();
        // The list follows the order of the headers, while the text keeps PHPSESSID in its old
        // place and gets acw_tc at the end.
        QTest::newRow("repeated headers, one per line")
            << stored << "PHPSESSID=n; path=/\nacw_tc=t; path=/"
            << "UID=1;PHPSESSID=n;CID=3;acw_tc=t;" << QStringList{"PHPSESSID=n", "acw_tc=t"};
    }

    void merge()
    {
        QFETCH(QString, stored);
        QFETCH(QString, setCookie);
        QFETCH(QString, result);
        QFETCH(QStringList, merged);
        // Merge edits the text through the pointer, so it works on a copy of the fetched column.
        QString text = stored;
        QCOMPARE(SessionCookie::Merge(setCookie, &text), merged);
        QCOMPARE(text, result);
    }

    void logNamesOnly()
    {
        // Merged pairs carry session values; only the part before "=" may come out, joined by
        // commas.
        QCOMPARE(SessionCookie::Names({"PHPSESSID=secret", "acw_tc=hidden"}),
                 QByteArray("PHPSESSID,acw_tc"));
    }
};

VYN_TEST_MAIN(TestSessionCookie)
#include "tst_sessioncookie.moc"

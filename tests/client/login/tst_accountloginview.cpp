/*
 * Checks what AccountLoginView leaves in the account file and what it reads back from it. Each
 * test writes a file first, builds a view over an AccountReceiver, and then compares the file's
 * exact bytes or the account that the view selects at start. The file path comes from the shared
 * SettingManager, so tests would see each other's accounts if cleanup() did not remove the file
 * after every row.
 */
#include "client/core/SettingManager.h"
#include "client/login/AccountLoginView.h"
#include "testing/support/TestMain.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

// Stands in for the login form, which receives the chosen account.
class AccountReceiver : public QWidget
{
    Q_OBJECT
public:
    // One entry for each call, so the size also tells whether an account was chosen at all.
    QList<QStringList> selected;

public slots:
    void OnUserSelected(QString user_id, QString password) { selected.append({user_id, password}); }
};

class TestAccountLoginView : public QObject
{
    Q_OBJECT

    static QString Path() { return SettingManager::GetInstance()->GetAccountFilePath(); }

    static QString Digest(const char *password)
    {
        return QString::fromLatin1(
            QCryptographicHash::hash(password, QCryptographicHash::Sha1).toHex());
    }

    static QByteArray Contents()
    {
        QFile file(Path());
        // The marker keeps a file that does not exist apart from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static void WriteFile(const QByteArray &contents)
    {
        QFile::remove(Path());
        // A null array leaves no file behind, while an empty but non-null one would create an
        // empty file.
        if (contents.isNull())
            return;
        QFile file(Path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // The file of an older writer: count groups user0.. and a current id.
    static QByteArray LegacyFile(int count, const QString &current)
    {
        QByteArray text = "[General]\nuser_id=" + current.toLatin1()
                          + "\nuser_num=" + QByteArray::number(count) + "\n";
        for (int i = 0; i < count; ++i) {
            // For i = 2 this adds the group [user2] with the digest of "2" and the id 20002.
            text += "\n[user" + QByteArray::number(i)
                    + "]\npassword=" + Digest(QByteArray::number(i).constData()).toLatin1()
                    + "\nuser_id=" + QByteArray::number(20000 + i) + "\n";
        }
        return text;
    }

    static QByteArray OneAccount(const char *userId, const QString &digest)
    {
        // Compared byte for byte with the written file, so the order of the keys and the blank
        // line between the groups matter.
        return QByteArray("[General]\nuser_id=") + userId + "\nuser_num=1\n\n[user0]\npassword="
               + digest.toLatin1() + "\nuser_id=" + userId + "\n";
    }

private slots:
    void cleanup() { QFile::remove(Path()); }

    void fileAfterWrite_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("after"); // null: the file is not touched

        // The same account as user0 of LegacyFile(): id 20000 with the digest of "0".
        const QByteArray one = OneAccount("20000", Digest("0"));
        const QByteArray empty = "[General]\nuser_id=\nuser_num=0\n";
        QTest::newRow("new account")
            << QByteArray() << QStringList{"save 10001 pw1"} << OneAccount("10001", Digest("pw1"));
        QTest::newRow("changed digest")
            << one << QStringList{"save 20000 pw2"} << OneAccount("20000", Digest("pw2"));
        // The extra line makes the file differ from what OneAccount() gives, so a rewrite with the
        // usual contents would be noticed.
        QTest::newRow("same digest writes nothing") << one + "extra=1\n"
                                                    << QStringList{"save 20000 0"} << QByteArray();
        QTest::newRow("another account replaces the group")
            << one << QStringList{"save 10002 pw3"} << OneAccount("10002", Digest("pw3"));
        QTest::newRow("groups of an older writer go")
            << LegacyFile(3, "20001") << QStringList{"save 10001 pw1"}
            << OneAccount("10001", Digest("pw1"));
        QTest::newRow("cleared tick leaves no digest") << one << QStringList{"clear"} << empty;
        // There is no file before and there must be none afterwards: clearing does not create one.
        QTest::newRow("clear with nothing stored")
            << QByteArray() << QStringList{"clear"} << QByteArray();
        QTest::newRow("removed account leaves no digest")
            << one << QStringList{"remove 20000"} << empty;
        QTest::newRow("unknown account removes nothing")
            << one << QStringList{"remove 10009"} << QByteArray();
    }

    void fileAfterWrite()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, after);
        WriteFile(before);
        const QByteArray original = Contents();
        {
            // Both objects end with this block, before the file is compared, so the second view
            // further down starts from the file alone.
            AccountReceiver form;
            AccountLoginView view(&form, 100);
            for (const QString &step : steps) {
                // "save 20000 pw2" becomes verb, account and password. "clear" is a single word,
                // so its branch must not read words[1].
                const QStringList words = step.split(QLatin1Char(' '));
                if (words[0] == QLatin1String("save"))
                    view.Save(words[1], Digest(words[2].toLatin1().constData()));
                else if (words[0] == QLatin1String("clear"))
                    view.ClearAll();
                else
                    view.Remove(words[1]);
            }
        }
        if (after.isNull()) {
            QCOMPARE(Contents(), original);
            return;
        }
        QCOMPARE(Contents(), after);
        // Only the owner may read and write, which is mode 0600 on Unix; a single group or other
        // bit fails the comparison.
        QCOMPARE(QFileInfo(Path()).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

        // The next start sees exactly what was written.
        AccountReceiver form;
        AccountLoginView next(&form, 100);
        // A stored account is selected as soon as the view is built, and an emptied file selects
        // nobody.
        const bool stored = after.contains("[user0]");
        QCOMPARE(form.selected.size(), stored ? 1 : 0);
    }

    void loadSortsAndSelectsCurrent()
    {
        // The groups stand in the order 10003, 10001, 10002, so the indexes 0 to 2 checked below
        // can only come from sorting. The current account ends up in the middle with its own
        // password "b".
        WriteFile("[General]\nuser_num=3\nuser_id=10002\n"
                  "[user0]\nuser_id=10003\npassword=c\n"
                  "[user1]\nuser_id=10001\npassword=a\n"
                  "[user2]\nuser_id=10002\npassword=b\n");
        AccountReceiver form;
        AccountLoginView view(&form, 100);
        QCOMPARE(view.IndexOf("10001"), 0);
        QCOMPARE(view.IndexOf("10002"), 1);
        QCOMPARE(view.IndexOf("10003"), 2);
        QCOMPARE(form.selected, (QList<QStringList>{{"10002", "b"}}));
        // Three accounts need 90, still below the maximum of 100 given to the constructor.
        QCOMPARE(view.height(), 90);
    }

    void limitOfTwenty_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("19 stored, new account") << 19 << "10001" << true;
        QTest::newRow("20 stored, new account") << 20 << "10001" << false;
        // 20019 is the last of the twenty stored ids, 20000 to 20019, so saving it adds no account
        // and the limit does not apply.
        QTest::newRow("20 stored, known account") << 20 << "20019" << true;
    }

    void limitOfTwenty()
    {
        QFETCH(int, stored);
        QFETCH(QString, account);
        QFETCH(bool, canSave);
        // A save leaves one group in the file, so a list of 19 or 20 accounts has to come from the
        // older layout.
        WriteFile(LegacyFile(stored, "20000"));
        AccountReceiver form;
        AccountLoginView view(&form, 100);
        QCOMPARE(view.CanSave(account), canSave);
        QCOMPARE(view.height(), 100); // the list never grows past its maximum
    }
};

VYN_TEST_MAIN(TestAccountLoginView)
#include "tst_accountloginview.moc"

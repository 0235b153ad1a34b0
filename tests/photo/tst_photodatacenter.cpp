/*
 * Each test puts a value into the one shared PhotoDataCenter and reads it back through the
 * matching getter. The hub outlives every test and data row, so what one row sets is still there
 * when the next begins, and a test must set what it reads. List tests go through SetList, which
 * builds numbered nodes and hands them over, and Ids, which fetches the list into a fresh
 * CDirNode.
 */
#include "photo/PhotoDataCenter.h"
#include "player/CFileNode.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

using photo::PhotoDataCenter;

// The photo viewer's hub: switches, User-Agent, cache folder and list copies.
class TestPhotoDataCenter : public QObject
{
    Q_OBJECT

    PhotoDataCenter *m_hub = PhotoDataCenter::GetInstance();

    void SetUser(const QString &userId)
    {
        // Just the user id is filled in; the cache path tests depend on nothing else in the login.
        photo::LoginInfo login;
        login.userId = userId;
        m_hub->SetLoginInfo(login);
    }

    void SetList(int count)
    {
        // Node i gets the id "i" and the size i * 1000, so either value tells which nodes are left
        // after a removal. The node lives for one turn of the loop, so the list must not hold on
        // to the pointer it is given.
        player::CDirNode list;
        list.SetId(QStringLiteral("f"));
        for (int i = 0; i < count; ++i) {
            player::CFileNode node;
            node.SetId(QString::number(i));
            node.SetSize(i * 1000);
            node.SetType(1);
            list.AddChild(&node);
        }
        // The total is set separately from the children, which lets removeNode check the two
        // apart.
        list.SetTotalCount(count);
        m_hub->SetDirNode(list);
    }

    QStringList Ids()
    {
        player::CDirNode list;
        m_hub->GetDirNode(&list);
        QStringList ids;
        for (const player::CNode *node : list.GetChilds())
            ids.append(node->GetId());
        return ids;
    }

private slots:
    void switches_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("test");
        QTest::addColumn<bool>("https");
        // Bit 1 stands for the test environment and bit 2 for https; 3 sets both, and 4 has
        // neither bit, so both read false.
        QTest::newRow("1") << 1 << true << false;
        QTest::newRow("2") << 2 << false << true;
        QTest::newRow("3") << 3 << true << true;
        QTest::newRow("4") << 4 << false << false;
    }

    void switches()
    {
        QFETCH(int, flags);
        // The rows share the hub, so row 2 after row 1 and row 4 after row 3 also check that a
        // switch goes off again.
        m_hub->SetSwitches(flags);
        QTEST(m_hub->IsTestEnvironment(), "test");
        QTEST(m_hub->IsHttpsOn(), "https");
    }

    void userAgent()
    {
        m_hub->SetUserAgent(QStringLiteral("2.0.10.2"));
        // The kernel version is that of the machine running the test, so the expected text is put
        // together at run time.
        QCOMPARE(m_hub->GetUserAgent(),
                 QStringLiteral("Mozilla/5.0; Windows NT/%1; VynDesktop/2.0.10.2")
                     .arg(QSysInfo::kernelVersion()));
    }

    void cachePath_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("made");
        QTest::newRow("plain") << "12345" << true;
        QTest::newRow("letters, _ and -") << "u_1-a" << true;
        // The id becomes one folder name in the path. An id that is empty, climbs up, nests or
        // holds a space must give an empty path instead.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("space") << "a b" << false;
    }

    void cachePath()
    {
        QFETCH(QString, userId);
        QFETCH(bool, made);
        SetUser(userId);
        const QString path = m_hub->GetCachePath();
        if (!made) {
            QVERIFY(path.isEmpty());
            return;
        }
        QCOMPARE(path,
                 QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/" + userId
                     + "/photo");
        // Nothing in the test makes this folder, so it has to exist by the time the hub has
        // returned its path.
        QVERIFY(QDir(path).exists());
    }

    void removeNode_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("left");
        // Valid indexes for three nodes are 0 to 2; the values just outside, -1 and 3, must leave
        // the list as it was.
        QTest::newRow("-1") << -1 << QStringList{"0", "1", "2"};
        QTest::newRow("size") << 3 << QStringList{"0", "1", "2"};
        QTest::newRow("middle") << 1 << QStringList{"0", "2"};
        QTest::newRow("last") << 2 << QStringList{"0", "1"};
    }

    void removeNode()
    {
        QFETCH(int, index);
        SetList(3);
        m_hub->RemoveNode(index);
        QTEST(Ids(), "left");
        player::CDirNode list;
        m_hub->GetDirNode(&list);
        // The total stays at 3 even when a node is removed: it is not the number of children held.
        QCOMPARE(list.GetTotalCount(), 3);
        QCOMPARE(list.GetId(), QStringLiteral("f"));
        // With the last node gone, node 1 ends the list with 1 * 1000; in the other rows it is
        // still node 2 with 2000.
        QCOMPARE(list.GetChilds().last()->GetSize(),
                 qint64(QTest::currentDataTag() == QByteArray("last") ? 1000 : 2000));
    }

    void copiesAreIndependent()
    {
        SetList(2);
        player::CDirNode copy;
        m_hub->GetDirNode(&copy);
        // Renaming a child would show through if the nodes were shared, and Clear would if the
        // list itself were.
        copy.GetChilds().first()->SetId(QStringLiteral("changed"));
        copy.Clear();
        QCOMPARE(Ids(), QStringList({"0", "1"}));
    }
};

VYN_TEST_MAIN(TestPhotoDataCenter)
#include "tst_photodatacenter.moc"

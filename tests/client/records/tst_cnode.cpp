/*
 * Checks CNode, the record behind a file or folder entry, through a minimal subclass: its
 * defaults, the texts it derives from type, name, size, times and share state, and copying. Tables
 * pair an input with the exact text expected. Texts that depend on the current time are checked
 * with Clock held at kNow, and cleanup() takes the source back. For copying, FillEveryMember()
 * loads a node, and Described() turns nodes into strings that can be compared position by
 * position.
 */
#include "client/records/CNode.h"
#include "common/Clock.h"
#include "testing/support/TestMain.h"

#include <QDateTime>

namespace {
// The record alone, without what folders and files add.
class PlainNode : public CNode
{
public:
    // The caller owns the returned node.
    CNode *Clone() const override { return new PlainNode(*this); }
};

// 2024-05-15 12:00 on the local clock.
const QDateTime kNow(QDate(2024, 5, 15), QTime(12, 0));

// Goes through local time just as kNow does, so that expected texts such as "11:00" hold in any
// time zone.
qint64 Local(const QDate &date, const QTime &time)
{
    return QDateTime(date, time).toSecsSinceEpoch();
}

// Joins the fields of a label with "/" and the labels with ",". An empty field stays visible: a
// label with id l2, name x, no colour and default 0 gives "l2/x//0".
QString Labels(const CNode &node)
{
    QList<LabelInfo> labels;
    node.GetLabels(&labels);
    QStringList texts;
    for (const LabelInfo &label : qAsConst(labels))
        texts << QStringList{label.id, label.name, label.color, QString::number(label.is_default)}
                     .join(QLatin1Char('/'));
    return texts.join(QLatin1Char(','));
}

// Every member, through every getter and group getter.
QString Described(const CNode &node)
{
    int expire = 0, state = 0, folders = 0, count = 0, opened = 0, created = 0, play = 0;
    int rate = 0, percent = 0, move = 0, status = 0, err = 0;
    QString renewal, duration, receive, url, detailSize, linkUrl;
    bool vio = false, globalAppeal = false, appeal = false;
    node.GetShareInfo(&expire, &renewal, &duration, &state, &receive, &url, &vio, &globalAppeal);
    node.GetPropertyInfo(&detailSize, &folders, &count, &opened, &created, &play);
    node.GetLinkTaskInfo(&linkUrl, &rate, &percent, &move, &status, &err, &appeal);
    const QList<QVariant> values = {node.GetParentId(),
                                    node.GetRealParentId(),
                                    node.GetParentName(),
                                    node.GetPage(),
                                    node.GetRealFileId(),
                                    node.GetPickCode(),
                                    node.GetType(),
                                    node.GetId(),
                                    node.GetName(),
                                    node.GetUpdateTime(),
                                    node.GetSize(),
                                    node.GetTotalSize(),
                                    node.GetFileExt(),
                                    node.GetSizeText(),
                                    node.GetTypeText(),
                                    node.GetPrivate(),
                                    node.GetIsMark(),
                                    node.IsVideo(),
                                    node.IsPicture(),
                                    node.IsAudio(),
                                    node.IsLocal(),
                                    expire,
                                    renewal,
                                    duration,
                                    state,
                                    receive,
                                    url,
                                    vio,
                                    globalAppeal,
                                    node.GetSnapId(),
                                    opened,
                                    created,
                                    folders,
                                    count,
                                    detailSize,
                                    play,
                                    Labels(node),
                                    linkUrl,
                                    rate,
                                    percent,
                                    move,
                                    status,
                                    err,
                                    appeal,
                                    node.GetFco(),
                                    node.GetIc(),
                                    node.GetFailInfo()};
    QStringList texts;
    for (const QVariant &value : values)
        texts << value.toString();
    return texts.join(QLatin1Char('|'));
}

// Each value has to differ from what a fresh node reports, as the copy test checks first. The page
// is therefore not -1, and the last argument of SetLinkTaskInfo() is false because a fresh node
// says true there.
void FillEveryMember(CNode *node)
{
    node->SetParentId("p");
    node->SetRealParentId("rp");
    node->SetParentName("parent");
    node->SetPage(3);
    node->SetRealFileId("rf");
    node->SetPickCode("pc");
    // Needed for the type text as well: with type 0 the node would stay a folder in spite of its
    // name, the same text as for a fresh node.
    node->SetType(1);
    node->SetId("id");
    node->SetName("movie.mkv");
    node->SetUpdateTime("1700000000");
    node->SetSize(2048);
    node->SetTotalSize(4096);
    node->SetFileExt("mkv");
    node->SetPrivate(1);
    node->SetIsMark(1);
    node->SetVideo(true);
    node->SetPicture(true);
    node->SetAudio(true);
    node->SetLocal(true);
    node->SetShareInfo(1700000001, "1", "7", 1, "2", "https://s/x", true, true);
    node->SetSnapId("snap");
    node->SetPropertyInfo("1.5MB", 4, 5, 1700000002, 1700000003, 61);
    node->SetLabels({{"l1", "工作", "#FF4B30", 1}, {"l2", "x", "", 0}});
    node->SetLinkTaskInfo("magnet:?x", 10, 50, 1, 2, 3, false);
    node->SetFco("cover");
    node->SetIc(2);
    node->SetFailInfo("a@@@want_appeal_ids=1");
}
} // namespace

class TestCNode : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Clock::SetSourceForTest({}); }

    void freshNode()
    {
        const PlainNode node;
        QCOMPARE(node.GetType(), 0);
        QCOMPARE(node.GetPage(), -1);
        QCOMPARE(node.GetSize(), 0);
        // A size of zero has no unit, unlike the other byte counts, which end in "B".
        QCOMPARE(node.GetSizeText(), QStringLiteral("0"));
        QCOMPARE(node.GetTypeText(), QStringLiteral("文件夹"));
        QString url;
        int rate = 0, percent = 0, move = 0, status = 0, err = 0;
        // Starts as false, so that the true checked below must have come from the node.
        bool appeal = false;
        node.GetLinkTaskInfo(&url, &rate, &percent, &move, &status, &err, &appeal);
        QVERIFY(appeal);
        QVERIFY(!node.CanGlobalAppeal());
        QVERIFY(!node.IsAutoRenewal());
        QVERIFY(node.GetUpdateTimeText().isEmpty());
    }

    // For type 1 the text comes from what follows the last dot of the name, compared without
    // regard to case. A known word anywhere in the extension is enough, so "tsv" counts as video.
    // An extension without a group is shown in lower case before "文件", and a missing or empty one
    // gives "文件" alone.
    void typeText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("extension in capitals") << 1 << "IMG_01.JPEG"
                                               << "图片";
        QTest::newRow("only the last dot counts") << 1 << "src.tar.gz"
                                                  << "压缩包";
        QTest::newRow("no dot") << 1 << "README"
                                << "文件";
        QTest::newRow("ends in a dot") << 1 << "draft."
                                       << "文件";
        QTest::newRow("a word inside the extension") << 1 << "table.tsv"
                                                     << "视频";
        QTest::newRow("document by prefix") << 1 << "report.docx"
                                            << "文档";
        QTest::newRow("no group") << 1 << "song.m4a"
                                  << "m4a文件";
        QTest::newRow("no group, lower-cased") << 1 << "logo.PSD"
                                               << "psd文件";
        // Type 0 is decided before the name is looked at.
        QTest::newRow("a folder whatever its name") << 0 << "photos.jpg"
                                                    << "文件夹";
    }

    void typeText()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, text);
        PlainNode node;
        node.SetType(kind);
        node.SetName(name);
        QCOMPARE(node.GetTypeText(), text);
    }

    // The step to K comes only above 1024, so 1024 is still "1024B", while 1025 / 1024 = 1.00098
    // is shown as "1.00K".
    void sizeText_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("1024 bytes stay bytes") << qint64(1024) << "1024B";
        QTest::newRow("1025 bytes") << qint64(1025) << "1.00K";
        QTest::newRow("negative") << qint64(-5) << "-5B";
    }

    void sizeText()
    {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        PlainNode node;
        node.SetSize(size);
        QCOMPARE(node.GetSizeText(), text);
    }

    // The form depends on the distance to the current time and on the calendar day. Below a minute
    // it is seconds, below an hour whole minutes (3599 / 60 gives 59), and then the time of day
    // for today, earlier or later. Yesterday gets a prefix, other days of this year month and day,
    // and other years the full date. Zero means no time and gives an empty text.
    void timeText_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("text");
        const qint64 now = kNow.toSecsSinceEpoch();
        const QDate today = kNow.date();
        QTest::newRow("never") << qint64(0) << "";
        QTest::newRow("now") << now << "刚刚";
        QTest::newRow("59 seconds ago") << now - 59 << "59秒前";
        QTest::newRow("3599 seconds ago") << now - 3599 << "59分钟前";
        QTest::newRow("an hour ago") << now - 3600 << "11:00";
        // 25 hours before kNow, so it falls on the previous calendar day.
        QTest::newRow("yesterday") << Local(today.addDays(-1), QTime(11, 0)) << "昨天11:00";
        QTest::newRow("an hour ahead") << now + 3600 << "13:00";
        QTest::newRow("tomorrow") << Local(today.addDays(1), QTime(9, 5)) << "05-16 09:05";
        QTest::newRow("this year") << Local(QDate(2024, 3, 2), QTime(8, 5)) << "03-02 08:05";
        QTest::newRow("an older year")
            << Local(QDate(2023, 12, 31), QTime(23, 59)) << "2023-12-31 23:59";
    }

    void timeText()
    {
        QFETCH(qint64, time);
        QFETCH(QString, text);
        Clock::SetSourceForTest([] { return kNow.toMSecsSinceEpoch(); });
        QCOMPARE(CNode::FormatTimeText(time), text);
        PlainNode node;
        node.SetUpdateTime(QString::number(time));
        // The fourth and fifth arguments are the open and create times. They are ints, which is
        // enough for the seconds of the dates used here.
        node.SetPropertyInfo(QString(), 0, 0, int(time), int(time), 0);
        // The update time is stored as text and the other two as numbers, yet the three getters
        // must agree with FormatTimeText().
        QCOMPARE(node.GetUpdateTimeText(), text);
        QCOMPARE(node.GetOpenTimeText(), text);
        QCOMPARE(node.GetCreateTimeText(), text);
    }

    // Text that can't be read as a number is treated like a time of zero and shows nothing.
    void updateTimeThatIsNoNumber()
    {
        PlainNode node;
        node.SetUpdateTime(QStringLiteral("soon"));
        QVERIFY(node.GetUpdateTimeText().isEmpty());
    }

    // The rows fix the order of the checks. States 2, 3 and 6 give "已失效" whatever else is set;
    // then an expiry of -1 means "长期", even with renewal "1"; then renewal "1" hides the date;
    // only after that is the expiry formatted like other times, with 0 giving an empty text.
    void shareExpireText_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("expire");
        QTest::addColumn<QString>("renewal");
        QTest::addColumn<QString>("text");
        const int yesterday = int(Local(kNow.date().addDays(-1), QTime(11, 0)));
        QTest::newRow("invalid beats renewal") << 3 << yesterday << "1"
                                               << "已失效";
        QTest::newRow("state 2") << 2 << -1 << "0"
                                 << "已失效";
        QTest::newRow("state 6") << 6 << -1 << "0"
                                 << "已失效";
        QTest::newRow("never expires") << 1 << -1 << "1"
                                       << "长期";
        QTest::newRow("renews itself") << 1 << yesterday << "1"
                                       << "自动续期";
        QTest::newRow("expiry time") << 1 << yesterday << "0"
                                     << "昨天11:00";
        QTest::newRow("no expiry time") << 0 << 0 << ""
                                        << "";
    }

    void shareExpireText()
    {
        QFETCH(int, state);
        QFETCH(int, expire);
        QFETCH(QString, renewal);
        QFETCH(QString, text);
        // The expiry row expects "昨天11:00", which is right only while the clock stands on the day
        // after it.
        Clock::SetSourceForTest([] { return kNow.toMSecsSinceEpoch(); });
        PlainNode node;
        node.SetShareInfo(expire, renewal, QString(), state, QString(), QString(), false, false);
        QCOMPARE(node.GetShareExpireText(), text);
    }

    // The match is case-sensitive, unlike the one for the type text, and also finds a known word
    // inside a longer extension, as in "tgz".
    void archive_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("archive");
        QTest::newRow("zip") << "zip" << true;
        QTest::newRow("ZIP in capitals") << "ZIP" << false;
        QTest::newRow("tgz holds gz") << "tgz" << true;
        QTest::newRow("7z") << "7z" << true;
        QTest::newRow("a picture") << "png" << false;
        QTest::newRow("none") << "" << false;
    }

    void archive()
    {
        QFETCH(QString, ext);
        QFETCH(bool, archive);
        PlainNode node;
        // The name ends in .zip in each row, so the rows expecting false show that only the stored
        // extension counts.
        node.SetName(QStringLiteral("a.zip"));
        node.SetFileExt(ext);
        QCOMPARE(node.IsArchive(), archive);
    }

    void autoRenewalFlag()
    {
        // The flag is false on a fresh node, so it is set to true first; clearing it straight away
        // would prove nothing.
        PlainNode node;
        node.SetAutoRenewal(true);
        QVERIFY(node.IsAutoRenewal());
        node.SetAutoRenewal(false);
        QVERIFY(!node.IsAutoRenewal());
    }

    void copyFromCopiesEveryMember()
    {
        PlainNode source;
        FillEveryMember(&source);
        PlainNode copy;
        // split() keeps empty parts, so a member that is empty by default still holds its position
        // in the list.
        const QStringList fresh = Described(copy).split(QLatin1Char('|'));
        const QStringList filled = Described(source).split(QLatin1Char('|'));
        // Only a member that differs from its default shows that it was copied.
        for (int i = 0; i < fresh.size(); ++i)
            QVERIFY2(fresh.at(i) != filled.at(i), qPrintable(QString::number(i)));
        copy.CopyFrom(source);
        QCOMPARE(Described(copy), Described(source));
        QCOMPARE(Labels(copy), QStringLiteral("l1/工作/#FF4B30/1,l2/x//0"));

        // Changing the source afterwards shows that the copy has labels of its own and derives its
        // type text from its own name: "other.txt" in the source must not affect the "视频" that the
        // copy gets from "movie.mkv".
        source.SetLabels({});
        source.SetName(QStringLiteral("other.txt"));
        QCOMPARE(Labels(copy), QStringLiteral("l1/工作/#FF4B30/1,l2/x//0"));
        QCOMPARE(copy.GetTypeText(), QStringLiteral("视频"));
    }
};

VYN_TEST_MAIN(TestCNode)
#include "tst_cnode.moc"

/*
 * Pins the byte layout of the fixed-size records exchanged with the companion programs. Most tests
 * are table-driven: a row carries a function that builds a record with one field set and encodes
 * it, plus the offset and width where that field must appear, and the test body inspects the raw
 * bytes. Other tests decode what was encoded, or write bytes by hand, to check cutting, refusal,
 * count limits and exit marks. The offsets are written out as numbers on purpose of comparison
 * with Encode, so a layout change must be made in both places.
 */
#include "common/CompanionRecords.h"
#include "common/FixedRecord.h"
#include "testing/support/TestMain.h"

#include <QtEndian>

#include <functional>

namespace {
// Encodes a record with one field set to the given text.
using TextSetter = std::function<QByteArray(const QString &)>;
// Encodes a record with one integer field set to the given value.
using IntSetter = std::function<QByteArray(qint64)>;

// Builds a setter for a text field that sits directly in a record. The record type is deduced from
// the member pointer, so the same helper serves all four record types; fields inside list entries
// need the helpers below. Each call starts from a default record, so nothing carries over between
// calls.
template<typename Record>
TextSetter Text(QString Record::*field)
{
    return [field](const QString &value) {
        Record record;
        record.*field = value;
        return record.Encode();
    };
}

TextSetter PlayerEntry(int index, QString PlayerFileInfo::*field)
{
    return [index, field](const QString &value) {
        PlayerListInfo record;
        // Going through QVector yields index + 1 default entries, so the one being set is the
        // last. With index 999 the list holds 1000 entries, the full capacity.
        record.entries = QVector<PlayerFileInfo>(index + 1).toList();
        record.entries[index].*field = value;
        return record.Encode();
    };
}

TextSetter PhotoEntry(int index, QString PhotoFileInfo::*field)
{
    return [index, field](const QString &value) {
        PhotoListInfo record;
        record.entries = QVector<PhotoFileInfo>(index + 1).toList();
        record.entries[index].*field = value;
        return record.Encode();
    };
}

// Sets a field of the single photo stored ahead of the list, which has its own place in the
// record: its id is at 4168, while the id of list entry 0 is at 4848.
TextSetter PhotoFirst(QString PhotoFileInfo::*field)
{
    return [field](const QString &value) {
        PhotoListInfo record;
        record.first.*field = value;
        return record.Encode();
    };
}

TextSetter Task(int index, QString SubAppTaskInfo::*field)
{
    return [index, field](const QString &value) {
        SubAppInfo record;
        // Every record in these tests that is encoded with tasks in it carries this command.
        record.command = CMD_DOWNLOAD;
        record.tasks = QVector<SubAppTaskInfo>(index + 1).toList();
        record.tasks[index].*field = value;
        return record.Encode();
    };
}

// Reads an integer straight from the encoded bytes, without using the records' own decoder, so a
// mistake shared by Encode and Decode would still show. The bytes are taken as little-endian
// whatever the host's order. One byte is read as unsigned and four as signed; any other width is
// read as eight bytes, so a caller must have that many left after the offset.
qint64 IntAt(const QByteArray &bytes, int offset, int width)
{
    const char *at = bytes.constData() + offset;
    switch (width) {
    case 1:
        return static_cast<quint8>(*at);
    case 4:
        return qFromLittleEndian<qint32>(at);
    default:
        return qFromLittleEndian<qint64>(at);
    }
}

QString Chinese(int characters)
{
    // This character takes three bytes in UTF-8, which the cutting tests count on: 200 characters
    // make 600 bytes.
    return QString(characters, QChar(0x4E2D));
}
} // namespace

// QTest::addColumn and QFETCH pass values through QVariant, which needs these function types
// registered as metatypes.
Q_DECLARE_METATYPE(TextSetter)
Q_DECLARE_METATYPE(IntSetter)

class TestCompanionRecords : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("expected");
        // A default record has no entries, yet it encodes to the full size, because the list's
        // whole capacity is always written: 4268 + 1000 × 672 = 676268.
        QTest::newRow("PlayerListInfo") << int(PlayerListInfo().Encode().size()) << 676268;
        // 4848 + 1000 × 632 = 636848.
        QTest::newRow("PhotoListInfo") << int(PhotoListInfo().Encode().size()) << 636848;
        QTest::newRow("DocViewerInfo") << int(DocViewerInfo().Encode().size()) << 5540;
        // 2152 + 99 × 545 rounded up to a multiple of 4.
        QTest::newRow("SubAppInfo") << int(SubAppInfo().Encode().size()) << 56108;
    }

    void sizes()
    {
        QFETCH(int, size);
        QFETCH(int, expected);
        QCOMPARE(size, expected);
    }

    void textFields_data()
    {
        QTest::addColumn<TextSetter>("set");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("width");
        // The rows follow the layout, so most offsets are the previous offset plus the previous
        // width: 0 + 32 = 32, then 32 + 4096 = 4128. Where a gap appears, an integer field checked
        // in intFields_data or padding lies between.
        QTest::newRow("player user id") << Text(&PlayerListInfo::userId) << 0 << 32;
        QTest::newRow("player cookie") << Text(&PlayerListInfo::cookie) << 32 << 4096;
        QTest::newRow("player folder") << Text(&PlayerListInfo::folderId) << 4128 << 32;
        QTest::newRow("player file") << Text(&PlayerListInfo::fileId) << 4160 << 64;
        QTest::newRow("player version") << Text(&PlayerListInfo::clientVersion) << 4228 << 32;
        QTest::newRow("player entry name") << PlayerEntry(0, &PlayerFileInfo::name) << 4268 << 512;
        QTest::newRow("player entry id") << PlayerEntry(0, &PlayerFileInfo::fileId) << 4780 << 32;
        QTest::newRow("player entry pick code")
            << PlayerEntry(0, &PlayerFileInfo::pickCode) << 4812 << 32;
        QTest::newRow("player entry sha1") << PlayerEntry(0, &PlayerFileInfo::sha1) << 4844 << 64;
        QTest::newRow("player entry parent")
            << PlayerEntry(0, &PlayerFileInfo::parentId) << 4908 << 32;
        // An entry is 512 + 32 + 32 + 64 + 32 = 672 bytes. Checking the last one as well as the
        // first proves the step between entries, not only the start of the list.
        QTest::newRow("player last entry name")
            << PlayerEntry(999, &PlayerFileInfo::name) << 4268 + 999 * 672 << 512;
        QTest::newRow("photo user id") << Text(&PhotoListInfo::userId) << 0 << 32;
        // The offset is odd because a single byte, the VIP level at 32, comes between the user id
        // and the cookie.
        QTest::newRow("photo cookie") << Text(&PhotoListInfo::cookie) << 33 << 4096;
        QTest::newRow("photo folder") << Text(&PhotoListInfo::folderId) << 4129 << 39;
        QTest::newRow("photo first id") << PhotoFirst(&PhotoFileInfo::id) << 4168 << 32;
        QTest::newRow("photo first sha1") << PhotoFirst(&PhotoFileInfo::sha1) << 4712 << 50;
        QTest::newRow("photo first pick code")
            << PhotoFirst(&PhotoFileInfo::pickCode) << 4762 << 30;
        QTest::newRow("photo version") << Text(&PhotoListInfo::clientVersion) << 4804 << 32;
        QTest::newRow("photo entry id") << PhotoEntry(0, &PhotoFileInfo::id) << 4848 << 32;
        QTest::newRow("photo entry sha1") << PhotoEntry(0, &PhotoFileInfo::sha1) << 5392 << 50;
        QTest::newRow("photo entry pick code")
            << PhotoEntry(0, &PhotoFileInfo::pickCode) << 5442 << 30;
        // A photo entry is 32 + 512 + 50 + 30 + 8 = 632 bytes: id, name, sha1, pick code and size.
        // The names are missing from this table since they are stored as Base64; base64Names
        // covers them.
        QTest::newRow("photo last entry id")
            << PhotoEntry(999, &PhotoFileInfo::id) << 4848 + 999 * 632 << 32;
        QTest::newRow("doc user id") << Text(&DocViewerInfo::userId) << 0 << 32;
        QTest::newRow("doc cookie") << Text(&DocViewerInfo::cookie) << 32 << 4096;
        QTest::newRow("doc file") << Text(&DocViewerInfo::fileId) << 4160 << 32;
        QTest::newRow("doc pick code") << Text(&DocViewerInfo::pickCode) << 4192 << 32;
        QTest::newRow("doc url") << Text(&DocViewerInfo::url) << 4480 << 1024;
        QTest::newRow("doc version") << Text(&DocViewerInfo::clientVersion) << 5508 << 32;
        QTest::newRow("reply text A") << Text(&SubAppInfo::textA) << 0 << 32;
        QTest::newRow("reply text B") << Text(&SubAppInfo::textB) << 32 << 2048;
        QTest::newRow("reply sender") << Text(&SubAppInfo::senderId) << 2088 << 64;
        QTest::newRow("reply task text") << Task(0, &SubAppTaskInfo::text) << 2152 << 512;
        QTest::newRow("reply task pick code") << Task(0, &SubAppTaskInfo::pickCode) << 2664 << 32;
        // A task is 512 + 32 + 1 = 545 bytes with no padding, so tasks after the first may start
        // at odd offsets. This one starts at 2152 + 98 × 545 = 55562 and ends at 56107, one byte
        // short of the record's end.
        QTest::newRow("reply last task text")
            << Task(98, &SubAppTaskInfo::text) << 2152 + 98 * 545 << 512;
    }

    // The widest text that fits lands at the offset, with its NUL in the
    // field's last byte, and touches nothing else.
    void textFields()
    {
        QFETCH(TextSetter, set);
        QFETCH(int, offset);
        QFETCH(int, width);
        // For a width of 32 this is 31 letters, leaving one byte for the NUL.
        const QByteArray bytes = set(QString(width - 1, QLatin1Char('x')));
        QCOMPARE(bytes.mid(offset, width), QByteArray(width - 1, 'x') + '\0');
        // Counting over the whole record catches a copy or an overrun outside the field, which the
        // check above cannot see.
        QCOMPARE(bytes.count('x'), width - 1);
    }

    void intFields_data()
    {
        QTest::addColumn<IntSetter>("set");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("value");
        // Wraps a change to one field as an IntSetter. The record is created inside the inner
        // lambda, so intFields can call the same setter twice, with the value and then with 0, and
        // get independent records.
        auto player = [](std::function<void(PlayerListInfo &, qint64)> apply) {
            return IntSetter([apply](qint64 value) {
                PlayerListInfo record;
                apply(record, value);
                return record.Encode();
            });
        };
        auto photo = [](std::function<void(PhotoListInfo &, qint64)> apply) {
            return IntSetter([apply](qint64 value) {
                PhotoListInfo record;
                apply(record, value);
                return record.Encode();
            });
        };
        auto reply = [](std::function<void(SubAppInfo &, qint64)> apply) {
            return IntSetter([apply](qint64 value) {
                SubAppInfo record;
                apply(record, value);
                return record.Encode();
            });
        };
        QTest::newRow("player flags")
            << player([](auto &r, qint64 v) { r.settingsFlags = qint32(v); }) << 4224 << 4
            << qint64(0x0B);
        QTest::newRow("player first chunk")
            << player([](auto &r, qint64 v) { r.firstChunk = quint8(v); }) << 4260 << 1
            << qint64(1);
        // The player count has no field of its own to set: it follows from the number of entries,
        // so the setter makes a list of v default entries.
        QTest::newRow("player count") << player([](auto &r, qint64 v) {
            r.entries = QVector<PlayerFileInfo>(int(v)).toList();
        }) << 4264 << 4 << qint64(3);
        QTest::newRow("photo vip")
            << photo([](auto &r, qint64 v) { r.vipLevel = quint8(v); }) << 32 << 1 << qint64(5);
        // 5000000000 does not fit in 32 bits, so a size written or read as four bytes would fail
        // here.
        QTest::newRow("photo first size") << photo([](auto &r, qint64 v) { r.first.size = v; })
                                          << 4792 << 8 << qint64(5000000000);
        QTest::newRow("photo flags")
            << photo([](auto &r, qint64 v) { r.settingsFlags = qint32(v); }) << 4800 << 4
            << qint64(3);
        QTest::newRow("photo first chunk")
            << photo([](auto &r, qint64 v) { r.firstChunk = quint8(v); }) << 4836 << 1 << qint64(1);
        QTest::newRow("photo count")
            << photo([](auto &r, qint64 v) { r.entries = QVector<PhotoFileInfo>(int(v)).toList(); })
            << 4840 << 4 << qint64(7);
        QTest::newRow("photo entry size") << photo([](auto &r, qint64 v) {
            r.entries = QVector<PhotoFileInfo>(1).toList();
            r.entries[0].size = v;
        }) << 5472 << 8 << qint64(123456789012);
        QTest::newRow("doc flags") << IntSetter([](qint64 v) {
            DocViewerInfo record;
            record.settingsFlags = qint32(v);
            return record.Encode();
        }) << 5504 << 4 << qint64(2);
        // Unlike the player and photo counts, this one is a field that the caller sets. The list
        // stays empty here and the 1 must still be written, so code that fills tasks has to set
        // taskCount too.
        QTest::newRow("reply task count")
            << reply([](auto &r, qint64 v) { r.taskCount = qint32(v); }) << 2080 << 4 << qint64(1);
        QTest::newRow("reply command")
            << reply([](auto &r, qint64 v) { r.command = qint32(v); }) << 2084 << 4 << qint64(12);
        // The byte read is the flag of task 0: 2152 + 512 + 32 = 2696.
        QTest::newRow("reply task is-folder") << reply([](auto &r, qint64 v) {
            r.command = CMD_DOWNLOAD;
            r.tasks = QVector<SubAppTaskInfo>(1).toList();
            r.tasks[0].isFolder = v != 0;
        }) << 2696 << 1 << qint64(1);
    }

    void intFields()
    {
        QFETCH(IntSetter, set);
        QFETCH(int, offset);
        QFETCH(int, width);
        QFETCH(qint64, value);
        const QByteArray bytes = set(value);
        QCOMPARE(IntAt(bytes, offset, width), value);
        // The same field must read 0 when set to 0, which shows that the value above came from the
        // setter and not from a constant or a neighbouring field.
        const QByteArray blank = set(0);
        QCOMPARE(IntAt(blank, offset, width), qint64(0));
    }

    void base64Names_data()
    {
        QTest::addColumn<TextSetter>("set");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("width");
        QTest::newRow("photo first name") << PhotoFirst(&PhotoFileInfo::name) << 4200 << 512;
        QTest::newRow("photo entry name") << PhotoEntry(0, &PhotoFileInfo::name) << 4880 << 512;
        QTest::newRow("doc file name") << Text(&DocViewerInfo::fileName) << 4224 << 256;
    }

    void base64Names()
    {
        QFETCH(TextSetter, set);
        QFETCH(int, offset);
        QFETCH(int, width);
        const QString name = QStringLiteral("周末 照片.jpg");
        const FixedRecord record(set(name));
        // The field holds the Base64 of the UTF-8 name, not the name itself. This one is 17 bytes
        // in UTF-8: four Chinese characters of 3 bytes, a space and ".jpg". It is therefore stored
        // as 24 Base64 characters.
        QCOMPARE(record.Text(offset, width), QString::fromLatin1(name.toUtf8().toBase64()));
        QCOMPARE(record.Base64Text(offset, width), name);
    }

    void cutOnCharacterBoundary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        const QString a508(508, QLatin1Char('a'));
        const QString a510(510, QLatin1Char('a'));
        // The name field is 512 bytes, of which 511 can hold text. 508 + 3 = 511 just fits.
        QTest::newRow("3-byte character ends at the last byte") << a508 + "中" << a508 + "中";
        // 510 + 3 = 513 is too long, and cutting at 511 would keep one byte of the character, so
        // the whole character goes and 510 letters remain.
        QTest::newRow("3-byte character across the edge") << a510 + "中" << a510;
        // 170 characters take 510 bytes; one more would need 513.
        QTest::newRow("600 bytes of Chinese") << Chinese(200) << Chinese(170);
        // 508 + 4 = 512 is one byte too many, so the emoji is dropped whole. In a QString it is a
        // surrogate pair, and neither half may survive alone.
        QTest::newRow("4-byte character across the edge") << a508 + QString::fromUtf8("😀") << a508;
    }

    void cutOnCharacterBoundary()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        PlayerListInfo record;
        record.entries = {PlayerFileInfo{text, {}, {}, {}, {}}};
        const QByteArray bytes = record.Encode();
        // Even when the text was cut, the last byte of the field has to stay NUL.
        QCOMPARE(bytes.at(4268 + 511), '\0');
        PlayerListInfo decoded;
        QVERIFY(PlayerListInfo::Decode(bytes, &decoded));
        // value(0) gives an empty entry if decoding produced no list, so the test fails with a
        // message instead of reading out of range.
        QCOMPARE(decoded.entries.value(0).name, written);
    }

    void base64CutByWholeCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kept");
        // 255 characters of Base64 carry 189 bytes: 63 Chinese characters.
        QTest::newRow("63 characters fit") << Chinese(63) << Chinese(63);
        // 64 characters are 192 bytes, which need 256 Base64 characters and leave no room for the
        // NUL in the 256-byte field.
        QTest::newRow("64 characters lose one") << Chinese(64) << Chinese(63);
        // 1 + 189 = 190 bytes is one over the limit. Dropping a single byte would split the last
        // character, so all three of its bytes go and 187 remain.
        QTest::newRow("a byte more than fits") << "a" + Chinese(63) << "a" + Chinese(62);
    }

    void base64CutByWholeCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, kept);
        DocViewerInfo record;
        record.fileName = name;
        const QByteArray bytes = record.Encode();
        const QByteArray field = FixedRecord(bytes).Text(4224, 256).toLatin1();
        QVERIFY(field.size() <= 255);
        // The name is shortened before it is encoded, so the field holds complete groups of four.
        // Cutting the Base64 text at 255 characters instead would leave a broken last group. In
        // all three rows the result is 63 groups, or 252 characters.
        QCOMPARE(field.size() % 4, 0);
        DocViewerInfo decoded;
        QVERIFY(DocViewerInfo::Decode(bytes, &decoded));
        QCOMPARE(decoded.fileName, kept);
    }

    void pathsAndAddressesAreNeverCut_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("textBBytes");
        QTest::addColumn<int>("taskTextBytes");
        QTest::addColumn<bool>("sent");
        // The field for textB is 2048 bytes with its NUL, so 2047 bytes is the longest text that
        // fits.
        QTest::newRow("open-url address that fits") << int(CMD_OPEN_URL) << 2047 << 0 << true;
        QTest::newRow("open-url address too long") << int(CMD_OPEN_URL) << 2048 << 0 << false;
        QTest::newRow("upload path too long") << int(CMD_UPLOAD_FILES) << 3000 << 0 << false;
        QTest::newRow("download ids too long") << int(CMD_DOWNLOAD) << 2048 << 0 << false;
        // A logout message is only text to show, so losing its end is accepted; the same 3000
        // bytes as an upload path above are refused.
        QTest::newRow("logout message is cut") << int(CMD_LOGOUT) << 3000 << 0 << true;
        QTest::newRow("task path that fits") << int(CMD_DOWNLOAD) << 0 << 511 << true;
        QTest::newRow("task path too long") << int(CMD_DOWNLOAD) << 0 << 512 << false;
    }

    void pathsAndAddressesAreNeverCut()
    {
        QFETCH(int, command);
        QFETCH(int, textBBytes);
        QFETCH(int, taskTextBytes);
        QFETCH(bool, sent);
        SubAppInfo record;
        record.command = command;
        record.textB = QString(textBBytes, QLatin1Char('p'));
        // With 0 the task list stays empty, so those rows test textB alone.
        if (taskTextBytes > 0)
            record.tasks = {SubAppTaskInfo{QString(taskTextBytes, QLatin1Char('t')), {}, false}};
        // Encode reports a refusal by returning no bytes, so a caller must check for an empty
        // result before sending.
        QCOMPARE(record.Encode().isEmpty(), !sent);
    }

    void documentAddressIsNeverCut()
    {
        DocViewerInfo record;
        // "/home/u/" is 8 characters, and 8 + 1015 = 1023 fills the 1024-byte field up to its NUL.
        // The one letter added below makes the record refused instead of cut.
        record.url = "/home/u/" + QString(1015, QLatin1Char('d'));
        QCOMPARE(record.Encode().size(), DocViewerInfo::kSize);
        record.url += QLatin1Char('d');
        QVERIFY(record.Encode().isEmpty());
    }

    void playerRoundTrip()
    {
        PlayerListInfo record;
        record.userId = "10001";
        record.cookie = "UID=10001; CID=abc";
        record.folderId = "2468";
        record.fileId = "f7";
        record.settingsFlags = 0x0F;
        record.clientVersion = "2.0.10.2";
        record.firstChunk = 1;
        // The braces fill name, file id, pick code, sha1 and parent id in that order. The checks
        // on entry 1 read sha1 and parentId, so swapped fields or a wrong step between entries
        // would show.
        record.entries = {{QStringLiteral("电影 第一集.mkv"), "f7", "pc7", "ab12", "2468"},
                          {QStringLiteral("音乐.mp3"), "f8", "pc8", "cd34", "2468"}};
        PlayerListInfo decoded;
        QVERIFY(PlayerListInfo::Decode(record.Encode(), &decoded));
        QCOMPARE(decoded.userId, record.userId);
        QCOMPARE(decoded.cookie, record.cookie);
        QCOMPARE(decoded.folderId, record.folderId);
        QCOMPARE(decoded.fileId, record.fileId);
        QCOMPARE(decoded.settingsFlags, record.settingsFlags);
        QCOMPARE(decoded.clientVersion, record.clientVersion);
        QCOMPARE(decoded.firstChunk, record.firstChunk);
        QCOMPARE(decoded.entries.size(), 2);
        QCOMPARE(decoded.entries[0].name, QStringLiteral("电影 第一集.mkv"));
        QCOMPARE(decoded.entries[1].sha1, QStringLiteral("cd34"));
        QCOMPARE(decoded.entries[1].parentId, QStringLiteral("2468"));
    }

    void photoRoundTrip()
    {
        PhotoListInfo record;
        record.userId = "10001";
        record.vipLevel = 3;
        record.cookie = "UID=10001";
        record.folderId = "88";
        record.first = {"p1", QStringLiteral("海边.png"), "sha", "pc1", 2048};
        record.settingsFlags = 2;
        record.clientVersion = "2.0.10.2";
        record.firstChunk = 1;
        // The first photo is also put in the list, as entry 0. The two copies are encoded
        // separately, and the checks read the size from the single one and the name and pick code
        // from entry 1.
        record.entries = {record.first, {"p2", QStringLiteral("山.gif"), "sha2", "pc2", 7}};
        PhotoListInfo decoded;
        QVERIFY(PhotoListInfo::Decode(record.Encode(), &decoded));
        QCOMPARE(decoded.vipLevel, quint8(3));
        QCOMPARE(decoded.cookie, record.cookie);
        QCOMPARE(decoded.first.name, QStringLiteral("海边.png"));
        QCOMPARE(decoded.first.size, qint64(2048));
        QCOMPARE(decoded.entries.size(), 2);
        QCOMPARE(decoded.entries[1].name, QStringLiteral("山.gif"));
        QCOMPARE(decoded.entries[1].pickCode, QStringLiteral("pc2"));
    }

    void documentRoundTrip()
    {
        DocViewerInfo record;
        record.userId = "10001";
        // The cookie field also carries page data, joined to it by the separator. Decode hands the
        // joined text back unchanged, so splitting it is left to the reader of the record.
        record.cookie = "UID=10001" + QLatin1String(DocViewerInfo::kPageDataSeparator) + "f1,f2";
        record.fileId = "f9";
        record.pickCode = "pc9";
        record.fileName = QStringLiteral("报告.docx");
        record.url = "https://preview.vyn.example/doc?pc=pc9";
        record.settingsFlags = 1;
        record.clientVersion = "2.0.10.2";
        DocViewerInfo decoded;
        QVERIFY(DocViewerInfo::Decode(record.Encode(), &decoded));
        QCOMPARE(decoded.cookie, record.cookie);
        QCOMPARE(decoded.fileName, record.fileName);
        QCOMPARE(decoded.url, record.url);
        QCOMPARE(decoded.pickCode, record.pickCode);
    }

    void replyRoundTrip()
    {
        SubAppInfo record;
        record.command = CMD_DOWNLOAD;
        record.textA = "0";
        record.senderId = "1f3d5b7e9a2c4f6b8d0e2a4c6f8b1d3e5a7c9f0b";
        // Set by hand to match the two tasks below.
        record.taskCount = 2;
        record.tasks = {{QStringLiteral("资料/合同.pdf"), "pc1", false}, {"资料", "pc2", true}};
        SubAppInfo decoded;
        QVERIFY(SubAppInfo::Decode(record.Encode(), &decoded));
        QCOMPARE(decoded.command, qint32(CMD_DOWNLOAD));
        QCOMPARE(decoded.senderId, record.senderId);
        QCOMPARE(decoded.taskCount, 2);
        QCOMPARE(decoded.tasks[0].text, QStringLiteral("资料/合同.pdf"));
        QVERIFY(!decoded.tasks[0].isFolder);
        QVERIFY(decoded.tasks[1].isFolder);
    }

    void countsAreClamped_data()
    {
        QTest::addColumn<qint32>("written");
        QTest::addColumn<int>("playerEntries");
        QTest::addColumn<int>("replyTasks");
        QTest::newRow("negative") << qint32(-5) << 0 << 0;
        QTest::newRow("within") << qint32(7) << 7 << 7;
        QTest::newRow("past both capacities") << qint32(5000) << 1000 << 99;
    }

    void countsAreClamped()
    {
        QFETCH(qint32, written);
        QFETCH(int, playerEntries);
        QFETCH(int, replyTasks);
        FixedRecord player(PlayerListInfo::kSize);
        // The count is written directly at its offset, because Encode derives the player count
        // from the list and could not produce -5 or 5000. Decode must limit what it reads, since a
        // count of 5000 would take it far past the 1000 entries that the record holds.
        player.PutInt32(4264, written);
        PlayerListInfo list;
        QVERIFY(PlayerListInfo::Decode(player.Bytes(), &list));
        QCOMPARE(list.entries.size(), playerEntries);
        FixedRecord reply(SubAppInfo::kSize);
        reply.PutInt32(2080, written);
        SubAppInfo decoded;
        QVERIFY(SubAppInfo::Decode(reply.Bytes(), &decoded));
        // The decoded taskCount is limited along with the list, so looping up to it stays within
        // tasks.
        QCOMPARE(decoded.taskCount, replyTasks);
        QCOMPARE(decoded.tasks.size(), replyTasks);
    }

    void wrongSizesAreRefused()
    {
        PlayerListInfo list;
        // Decode takes only the exact size: one byte short, one byte long and no bytes at all are
        // each refused, rather than padded or partly read.
        QVERIFY(!PlayerListInfo::Decode(QByteArray(PlayerListInfo::kSize - 1, 'a'), &list));
        PhotoListInfo photo;
        QVERIFY(!PhotoListInfo::Decode(QByteArray(PhotoListInfo::kSize + 1, 'a'), &photo));
        DocViewerInfo doc;
        QVERIFY(!DocViewerInfo::Decode(QByteArray(), &doc));
        SubAppInfo reply;
        QVERIFY(!SubAppInfo::Decode(QByteArray(SubAppInfo::kSize - 1, '\0'), &reply));
    }

    void exitRecords()
    {
        PlayerListInfo player;
        QVERIFY(PlayerListInfo::Decode(PlayerListInfo::Exit("10001").Encode(), &player));
        QVERIFY(player.IsExit());
        // This second mark also counts as an exit. Only fileId changes between the checks, so that
        // is the field which decides it for a player record.
        player.fileId = "EXITAPPEAL";
        QVERIFY(player.IsExit());
        player.fileId = "f1";
        QVERIFY(!player.IsExit());
        const QByteArray photo = PhotoListInfo::Exit("10001").Encode();
        // In a photo record the mark is in the folder id, at 4129. The explicit length 5 keeps the
        // NUL in the expected bytes, so a longer word starting with EXIT would not match.
        QCOMPARE(photo.mid(4129, 5), QByteArray("EXIT\0", 5));
        PhotoListInfo decoded;
        QVERIFY(PhotoListInfo::Decode(photo, &decoded));
        QVERIFY(decoded.IsExit());
        QCOMPARE(decoded.userId, QStringLiteral("10001"));
    }
};

VYN_TEST_MAIN(TestCompanionRecords)
#include "tst_companionrecords.moc"

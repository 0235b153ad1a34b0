/*
 * Checks the helpers of the transfer code against fixed inputs and outputs: file names, paths,
 * error texts, sizes and times, XML values, part lists, retry resets, disk and cloud space, and
 * upload filters. Nearly all tests are pairs: a "_data" function fills a table, and its namesake
 * fetches one row, calls the helper and compares. Name clashes and folder permissions are tried on
 * temporary folders, cloud space against a fake service. DataCenter and SettingManager are shared
 * by the whole process, so a test that changes a task or the filter puts it back for those after
 * it.
 */
#include "client/api/LocalNames.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/records/UserInfo.h"
#include "client/transfer/CUtility.h"
#include "testing/fakeservice/FakeState.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

namespace {
// Makes an empty file, or empties one already there, as WriteOnly truncates. The file closes when
// the local QFile goes. False means that it could not be opened, as when its folder is missing.
bool Touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Repeats a text of several UTF-16 units, which QString(n, ch) cannot do as it takes a single
// QChar: an emoji is two units, the mark "_(1)" four. With times at 0 the result is empty.
QString Repeated(const QString &text, int times)
{
    QString result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}
} // namespace

// Qt Test finds the private slots through the meta-object and calls a test once for each row of
// its "_data" function. A column's name and type must match the QFETCH that reads it, or the run
// aborts.
class TestCUtility : public QObject
{
    Q_OBJECT

private slots:
    void validFileName_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("valid");
        QTest::newRow("plain") << TRANSFER_DOWNLOAD << "report 2024.pdf"
                               << "report 2024.pdf";
        // Eleven characters go in and eleven underscores come out: each is replaced by itself, so
        // runs are not merged and the name keeps its length.
        QTest::newRow("forbidden characters") << TRANSFER_DOWNLOAD << "a\\b/c:d*e?f\"g<h>i|j\nk\rl"
                                              << "a_b_c_d_e_f_g_h_i_j_k_l";
        // A name made up of only dots and blanks is replaced character by character, so ".." can't
        // be taken for the parent folder. Five such characters in " . . " give five underscores,
        // while an empty name gives one, as a file needs some name.
        QTest::newRow("parent") << TRANSFER_DOWNLOAD << ".."
                                << "__";
        QTest::newRow("current") << TRANSFER_DOWNLOAD << "."
                                 << "_";
        QTest::newRow("blanks") << TRANSFER_DOWNLOAD << "   "
                                << "___";
        QTest::newRow("dots and blanks") << TRANSFER_DOWNLOAD << " . . "
                                         << "_____";
        QTest::newRow("empty") << TRANSFER_DOWNLOAD << ""
                               << "_";
        // Only the separators change here. With them gone the text is a single path component, so
        // the dots inside it may stay; the same goes for "..name.." below.
        QTest::newRow("climbing path") << TRANSFER_DOWNLOAD << "a/../../b"
                                       << "a_.._.._b";
        QTest::newRow("dots inside a name") << TRANSFER_DOWNLOAD << "..name.."
                                            << "..name..";
        // The NUL is added as a QChar because a plain C string would end there and the row would
        // test just "a".
        QTest::newRow("NUL") << TRANSFER_DOWNLOAD
                             << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "a_b";
        // The literal is split after \x07 because a hex escape takes in every hex digit that
        // follows, and the "c" would become part of it. Only the escape character itself is
        // replaced: "[31m" is printable and stays.
        QTest::newRow("control characters and DEL") << TRANSFER_DOWNLOAD
                                                    << QStringLiteral("a\x1b[31mb\x07"
                                                                      "c\td\x7f")
                                                    << "a_[31mb_c_d_";
        // The limit is counted in UTF-8 bytes, the extension included: 251 + 4 = 255 just fits, so
        // nothing is cut.
        QTest::newRow("255 bytes stay")
            << TRANSFER_DOWNLOAD << QString(251, 'a') + ".txt" << QString(251, 'a') + ".txt";
        // The stem gives way and the extension survives: of 296 letters 251 are left, as 255 - 4 =
        // 251. With three-byte characters, as in the next row, 83 fit: 83 * 3 + 4 = 253, and one
        // more would make 256.
        QTest::newRow("300 bytes, cut before the extension")
            << TRANSFER_DOWNLOAD << QString(296, 'a') + ".txt" << QString(251, 'a') + ".txt";
        // 3 bytes each in UTF-8: 86 of them pass 255 bytes.
        QTest::newRow("Chinese over 255 bytes")
            << TRANSFER_DOWNLOAD << QString(100, QChar(0x6587)) + ".mp4"
            << QString(83, QChar(0x6587)) + ".mp4";
        // With 298 characters after the dot there is no room to keep them whole, so the name is
        // cut at its end: 2 + 253 = 255 bytes.
        QTest::newRow("a long tail after the last dot is no extension")
            << TRANSFER_DOWNLOAD << "a." + QString(298, 'b') << "a." + QString(253, 'b');
        // Each emoji takes 4 bytes in UTF-8 and two UTF-16 units. 2 + 63 * 4 = 254 bytes fit; the
        // one byte left over can't hold another, and half a pair would be invalid text.
        QTest::newRow("a pair of surrogates is never split")
            << TRANSFER_DOWNLOAD << QString(2, 'a') + Repeated(QStringLiteral("\U0001F600"), 70)
            << QString(2, 'a') + Repeated(QStringLiteral("\U0001F600"), 63);
        // Both rules apply to one name: the dots become underscores and the length comes down from
        // 300 to 255.
        QTest::newRow("a long name of dots")
            << TRANSFER_DOWNLOAD << QString(300, '.') << QString(255, '_');
        // The direction decides: for an upload even a separator and a colon stay, since the name
        // is left untouched.
        QTest::newRow("upload names kept as they are") << TRANSFER_UPLOAD << "../a:b"
                                                       << "../a:b";
    }

    // ValidFileName changes the string through the pointer, so the fetched name is both its input
    // and its result.
    void validFileName()
    {
        QFETCH(int, direction);
        QFETCH(QString, name);
        QFETCH(QString, valid);
        CUtility::ValidFileName(direction, &name);
        QCOMPARE(name, valid);
    }

    // None of these paths is created, so the answers must come from the text of the paths alone.
    // Inside means strictly below: the folder itself does not count, and a slash at its end makes
    // no difference.
    void isPathInside_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::newRow("child") << "/dl/"
                               << "/dl/a" << true;
        QTest::newRow("deeper, folder without slash") << "/dl"
                                                      << "/dl/a/b/" << true;
        QTest::newRow("the folder itself") << "/dl/"
                                           << "/dl/" << false;
        // The dots are resolved before the comparison: this path is "/etc", although its text
        // begins with "/dl/". The next row resolves to "/dl/b" and so counts as inside.
        QTest::newRow("climbs out") << "/dl/"
                                    << "/dl/a/../../etc" << false;
        QTest::newRow("climbs and comes back") << "/dl/"
                                               << "/dl/a/../b" << true;
        // A bare comparison of beginnings would accept this one; the match has to end at a
        // separator.
        QTest::newRow("sibling with the same start") << "/dl"
                                                     << "/dl2/a" << false;
        QTest::newRow("below the file-system root") << "/"
                                                    << "/a" << true;
        // Going up from the root stays at the root, so "/.." is the folder itself and not inside
        // it. In the next row "/../../x/a" becomes "/x/a" for the same reason.
        QTest::newRow("above the root is the root itself") << "/"
                                                           << "/.." << false;
        QTest::newRow("above the root and down again") << "/x"
                                                       << "/../../x/a" << true;
        // An empty folder stands for the start of relative paths: "a" is below it, while "../a"
        // leaves it.
        QTest::newRow("relative, inside") << ""
                                          << "a" << true;
        QTest::newRow("relative, outside") << ""
                                           << "../a" << false;
    }

    void isPathInside()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QCOMPARE(IsPathInside(folder, path), inside);
    }
    void errorText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("text");
        // Codes up to 0x4000 are single bits, those from 0x8002 on plain numbers. The codes 0x1,
        // 0x8001 and 0x8003 are left out here, since they have no text or one that depends on the
        // flag; they get rows of their own below.
        const QList<QPair<int, const char *>> texts = {
            {0x2, "初始化错误"},
            {0x4, "数据校验错误"},
            {0x8, "网络异常"},
            {0x10, "文件打开错误"},
            {0x20, "文件写入失败"},
            {0x40, "分块校验错误"},
            {0x80, "数据合并错误"},
            {0x100, "完整性校验错误"},
            {0x200, "创建目录失败"},
            {0x400, "传输无响应"},
            {0x800, "分片序号错误"},
            {0x1000, "分片传输失败"},
            {0x2000, "传输异常"},
            {0x4000, "参数获取错误"},
            {0x8002, "文件数量超过50000个"},
            {0x8004, "参数获取失败"},
            {0x8005, "文件不存在"},
            {0x8006, "目录获取失败，请检查网络"},
            {0x8007, "下载失败，含违规内容"},
            {0x8008, "审核中"},
        };
        // The flag changes no text but that of 0x8001.
        for (const auto &entry : texts) {
            // Both flags are tried with each of the 20 codes, which makes 40 rows. The flag is
            // part of the row's name to keep the names apart.
            for (int flag : {0, 1}) {
                QTest::addRow("0x%x flag %d", entry.first, flag)
                    << entry.first << flag << QString::fromUtf8(entry.second);
            }
        }
        // The same code has two texts: flag 0 speaks of the local disk, flag 1 of the cloud space.
        QTest::newRow("no space on the disk") << 0x8001 << 0 << "磁盘空间不足";
        QTest::newRow("no space in the cloud") << 0x8001 << 1 << "空间不足";
        QTest::newRow("none") << 0 << 0 << "";
        QTest::newRow("over 5 GB has its own message") << 0x1 << 0 << "";
        QTest::newRow("over the size limit has its own message") << 0x8003 << 1 << "";
        // 0x2008 is 0x2000 | 0x8, and each has a text alone. The code is looked up as a whole, so
        // a combination finds none and gives an empty text, as an unknown code does.
        QTest::newRow("two bits") << 0x2008 << 0 << "";
        QTest::newRow("unknown") << 0x9000 << 0 << "";
    }

    void errorText()
    {
        QFETCH(int, code);
        QFETCH(int, flag);
        QFETCH(QString, text);
        QCOMPARE(CUtility::GetErrorText(code, flag), text);
    }

    // A unit is used only above its threshold, not at it: 1024 stays in bytes, while 1025 / 1024 =
    // 1.001 shows as "1.00K". The same holds at one MiB and one GiB.
    void formatSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The casts are needed because a bare 0 would be stored as an int, which does not match
        // the qint64 column.
        QTest::newRow("zero") << qint64(0) << "0B";
        QTest::newRow("1024 is still bytes") << qint64(1024) << "1024B";
        QTest::newRow("1025") << qint64(1025) << "1.00K";
        QTest::newRow("one MiB is still K") << qint64(1048576) << "1024.00K";
        QTest::newRow("just over one MiB") << qint64(1048577) << "1.00M";
        QTest::newRow("one GiB is still M") << qint64(1073741824) << "1024.00M";
        QTest::newRow("1.5 GiB") << qint64(1610612736) << "1.50G";
        // The cast comes before the shift, as 5 << 40 would overflow an int. G is the largest
        // unit, so 5 TiB show as 5 * 1024 = 5120 of them.
        QTest::newRow("5 TiB") << (qint64(5) << 40) << "5120.00G";
        // A negative count passes no threshold, so it is printed in bytes whatever its size.
        QTest::newRow("negative") << qint64(-5) << "-5B";
        QTest::newRow("large negative") << qint64(-5000000) << "-5000000B";
    }

    void formatSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(CUtility::FormatSize(bytes), text);
    }

    void formatTime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("clock");
        QTest::addColumn<QString>("text");
        // 3725 = 1 * 3600 + 2 * 60 + 5. The worded form does not pad its numbers; the clock form
        // pads each to two digits. Both drop the hours when there are none, but keep minutes and
        // seconds even at zero.
        QTest::newRow("hours") << 3725 << false << "1小时2分5秒";
        QTest::newRow("hours, clock") << 3725 << true << "01:02:05";
        QTest::newRow("minutes") << 65 << false << "1分5秒";
        QTest::newRow("minutes, clock") << 65 << true << "01:05";
        QTest::newRow("zero") << 0 << false << "0分0秒";
        QTest::newRow("zero, clock") << 0 << true << "00:00";
        QTest::newRow("a whole hour, clock") << 3600 << true << "01:00:00";
        // 360000 / 3600 = 100 hours: the hours are not rolled over into days, and two digits are a
        // minimum width, not a limit.
        QTest::newRow("over 99 hours, clock") << 360000 << true << "100:00:00";
    }

    void formatTime()
    {
        QFETCH(int, seconds);
        QFETCH(bool, clock);
        QFETCH(QString, text);
        QCOMPARE(CUtility::FormatTime(seconds, clock), text);
    }

    void makeUniqueName_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unique");
        const QString d = QStringLiteral("_(1)");
        QTest::newRow("free") << TRANSFER_DOWNLOAD << QStringList() << "a.txt"
                              << "a.txt";
        QTest::newRow("one clash") << TRANSFER_DOWNLOAD << QStringList{"a.txt"} << "a.txt"
                                   << "a_(1).txt";
        // The mark is added again to the name already marked; no number is counted up, so the
        // second try is "a_(1)_(1).txt" and not "a_(2).txt".
        QTest::newRow("two clashes")
            << TRANSFER_DOWNLOAD << QStringList{"a.txt", "a_(1).txt"} << "a.txt"
            << "a_(1)_(1).txt";
        QTest::newRow("before the last dot")
            << TRANSFER_DOWNLOAD << QStringList{"a.b.txt"} << "a.b.txt"
            << "a.b_(1).txt";
        QTest::newRow("no dot") << TRANSFER_DOWNLOAD << QStringList{"README"} << "README"
                                << "README_(1)";
        // A slash at the end of an entry tells the test to make a folder. Folders and files share
        // one set of names, so a folder blocks the download too.
        QTest::newRow("a folder of that name")
            << TRANSFER_DOWNLOAD << QStringList{"photos/"} << "photos"
            << "photos_(1)";
        // The files cover 0 to 50 marks, 51 names in all. After 50 additions the helper stops and
        // hands back a name that is still taken, so its result is not proof of a free name. At 1 +
        // 50 * 4 + 4 = 205 bytes the length limit plays no part.
        QStringList all;
        for (int i = 0; i <= 50; ++i)
            all << "a" + Repeated(d, i) + ".txt";
        QTest::newRow("still taken after 50 additions") << TRANSFER_DOWNLOAD << all << "a.txt"
                                                        << "a" + Repeated(d, 50) + ".txt";
        // Adding the mark to a name of 255 bytes would pass the limit, so the stem gives up four
        // letters for it: 247 + 4 + 4 = 255. Were the mark cut off instead, the name would clash
        // again.
        QTest::newRow("a long name keeps its marks within 255 bytes")
            << TRANSFER_DOWNLOAD << QStringList{QString(251, 'a') + ".txt"}
            << QString(251, 'a') + ".txt" << QString(247, 'a') + "_(1).txt";
        QTest::newRow("uploads keep their names")
            << TRANSFER_UPLOAD << QStringList{"a.txt"} << "a.txt"
            << "a.txt";
    }

    void makeUniqueName()
    {
        QFETCH(int, direction);
        QFETCH(QStringList, taken);
        QFETCH(QString, name);
        QFETCH(QString, unique);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The slash is needed because entries are appended to the folder directly; without it the
        // files would land beside the temporary folder.
        const QString folder = dir.path() + QLatin1Char('/');
        for (const QString &entry : taken) {
            if (entry.endsWith(QLatin1Char('/')))
                QVERIFY(QDir(folder).mkdir(entry));
            else
                QVERIFY(Touch(folder + entry));
        }
        CUtility::MakeUniqueName(direction, folder, &name);
        QCOMPARE(name, unique);
    }

    // No file is created here: the only thing that holds "a.txt" is a stored task that has yet to
    // write it. Without this rule two queued downloads could pick the same name.
    void nameHeldByADownloadTaskIsInUse()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        DataCenter *center = DataCenter::GetInstance();
        center->InitTransferData();
        QVERIFY(center->LoadTransfer(false));
        TransferFileInfo task;
        task.taskid = QStringLiteral("{queued}");
        task.path = folder;
        task.name = QStringLiteral("a.txt");
        QVERIFY(center->SaveTaskInfo(false, task.taskid, task));
        // The check itself comes first, then MakeUniqueName, to show that the latter heeds tasks
        // as well as files on the disk.
        QVERIFY(CUtility::IsNameInUse(folder, "a.txt"));
        QString name = QStringLiteral("a.txt");
        CUtility::MakeUniqueName(TRANSFER_DOWNLOAD, folder, &name);
        QCOMPARE(name, QStringLiteral("a_(1).txt"));
        // DataCenter outlives this test, so the task is taken out again.
        center->RemoveTasksFromDB(false, {task.taskid}, false);
    }

    // The suffix is what follows the last dot, without the dot. A leading dot counts like any
    // other, so ".bashrc" has the suffix "bashrc".
    void fileSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("two dots") << "a.tar.gz"
                                  << "gz";
        QTest::newRow("ends in a dot") << "a."
                                       << "";
        QTest::newRow("no dot") << "Makefile"
                                << "";
        QTest::newRow("leading dot") << ".bashrc"
                                     << "bashrc";
    }

    void fileSuffix()
    {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QCOMPARE(CUtility::GetFileSuffix(name), suffix);
    }

    void xmlValue_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("tag once") << QByteArray(
            "<R><Bucket>b</Bucket><UploadId>0A1B</UploadId></R>")
                                  << QByteArray("0A1B");
        // Without a closing tag there is no value, rather than the rest of the reply taken as one.
        QTest::newRow("closing tag missing") << QByteArray("<R><UploadId>0A1B</R>") << QByteArray();
        QTest::newRow("no such tag") << QByteArray("<R><Key>k</Key></R>") << QByteArray();
        QTest::newRow("first of two")
            << QByteArray("<UploadId>1</UploadId><UploadId>2</UploadId>") << QByteArray("1");
        // The closing tag has to be looked for behind the opening one. A search from the start
        // would find it at position 0, ahead of where the value begins.
        QTest::newRow("closing tag only before the opening one")
            << QByteArray("</UploadId><UploadId>x") << QByteArray();
        // QCOMPARE takes a null and an empty QByteArray as equal, so the rows don't tell an empty
        // value from a missing tag.
        QTest::newRow("empty value") << QByteArray("<UploadId></UploadId>") << QByteArray();
    }

    void xmlValue()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, value);
        QCOMPARE(CUtility::GetXmlValue(xml, "UploadId"), value);
    }

    // The result is the position in the list, counted from 0, not the part number: part 3 of {1,
    // 2, 3} is at 2. The list need not be sorted, the first match wins, and -1 means none.
    void uploadedPart_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("index");
        QTest::newRow("empty list") << QList<int>() << 1 << -1;
        QTest::newRow("found") << QList<int>{1, 2, 3} << 3 << 2;
        QTest::newRow("first of equal numbers") << QList<int>{4, 2, 2} << 2 << 1;
        QTest::newRow("missing") << QList<int>{1, 3} << 2 << -1;
    }

    void uploadedPart()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(int, wanted);
        QFETCH(int, index);
        QList<UploadedPartInfo> parts;
        for (int number : numbers)
            parts.append({number, QStringLiteral("\"etag%1\"").arg(number), 5 << 20});
        QCOMPARE(CUtility::FindUploadedPart(parts, wanted), index);
    }

    void resetElement_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("resetRetries");
        QTest::addColumn<bool>("keepsUpload");
        QTest::addColumn<int>("retries");
        // Only an error of exactly 0x80 drops the upload parameters. 0x80 | 0x8 = 0x88 contains
        // that bit but keeps them, so the test is for equality and not for the bit.
        QTest::newRow("merge failed: upload parameters go") << 0x80 << true << false << 0;
        QTest::newRow("integrity failed: upload parameters stay") << 0x100 << false << true << 3;
        QTest::newRow("merge among other bits: they stay") << (0x80 | 0x8) << false << true << 3;
    }

    void resetElement()
    {
        QFETCH(int, error);
        QFETCH(bool, resetRetries);
        QFETCH(bool, keepsUpload);
        QFETCH(int, retries);
        // The fields checked below start with values other than their reset ones, so a field that
        // the reset skips shows up.
        TransferElementInfo element;
        element.name = QStringLiteral("a.bin");
        element.pick = QStringLiteral("pc");
        element.status = ELEMENT_STATUS_FAILED;
        element.error = error;
        element.errorcode = 414;
        element.message = QStringLiteral("不能上传大于5GB文件");
        element.hashprogress = 40;
        element.bucket = QStringLiteral("bucket");
        element.objectid = QStringLiteral("object");
        element.uploadid = QStringLiteral("upload");
        element.callbackurl = QStringLiteral("https://cb");
        element.callbackbody = QStringLiteral("body");
        element.callbackvars.insert(QStringLiteral("x:a"), QStringLiteral("1"));
        element.taskid = QStringLiteral("{t}");
        element.elementtype = ELEMENT_LIST_FAILED;
        element.retrycount = 3;

        CUtility::ResetElementState(&element, resetRetries);
        QCOMPARE(element.status, ELEMENT_STATUS_RESET);
        QCOMPARE(element.error, 0);
        QCOMPARE(element.errorcode, 0);
        QVERIFY(element.message.isEmpty());
        QCOMPARE(element.hashprogress, 0);
        QVERIFY(element.taskid.isEmpty());
        QCOMPARE(element.elementtype, 0);
        QCOMPARE(element.retrycount, retries);
        // The six upload values are joined to be compared at once; when all are cleared just the
        // five separators remain. value() gives an empty string for a missing key, so it also
        // covers an emptied map.
        const QStringList upload{element.bucket,
                                 element.objectid,
                                 element.uploadid,
                                 element.callbackurl,
                                 element.callbackbody,
                                 element.callbackvars.value(QStringLiteral("x:a"))};
        QCOMPARE(upload.join(QLatin1Char('|')),
                 keepsUpload ? QStringLiteral("bucket|object|upload|https://cb|body|1")
                             : QStringLiteral("|||||"));
        // The name and pick code must survive, as the element still has to refer to the same file
        // when it is tried again.
        QCOMPARE(element.name + element.pick, QStringLiteral("a.binpc"));
    }

    void dirWritable_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("writable");
        QTest::newRow("writable folder") << "folder/" << true;
        QTest::newRow("plain file") << "file" << false;
        QTest::newRow("missing path") << "missing/" << false;
        QTest::newRow("read-only folder") << "locked/" << false;
        QTest::newRow("empty path") << "" << false;
    }

    void dirWritable()
    {
        QFETCH(QString, entry);
        QFETCH(bool, writable);
        // The effective user is asked, since that is the one whose rights count when a file is
        // created.
        if (entry == QLatin1String("locked/") && geteuid() == 0)
            QSKIP("root may write every folder");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString base = dir.path() + QLatin1Char('/');
        QVERIFY(QDir(base).mkdir(QStringLiteral("folder")));
        QVERIFY(QDir(base).mkdir(QStringLiteral("locked")));
        // The owner keeps reading and entering the folder and loses only writing, so the row fails
        // for that reason alone.
        QVERIFY(QFile::setPermissions(base + QStringLiteral("locked"),
                                      QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(Touch(base + QStringLiteral("file")));
        // An empty entry is passed on as it is: joined to base it would name the temporary folder,
        // which is writable.
        QCOMPARE(CUtility::IsDirWritable(entry.isEmpty() ? entry : base + entry), writable);
        QFile::setPermissions(base + QStringLiteral("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void cloudFreeSpace()
    {
        FakeApi api;
        QVERIFY(api.IsRunning());
        api.Service().Edit([](FakeState &state) {
            FakeProfile &profile = state.Record(FakeApi::kUserId).profile;
            profile.spaceTotal = qint64(1) << 42;
            profile.spaceUsedExtra = qint64(1) << 40;
        });
        api.AddFile(QStringLiteral("a.bin"), QByteArray(100, 'x'));
        // The free space is the total less the extra usage and the bytes of the stored file: 4 TiB
        // - 1 TiB - 100 = 3298534883228. The shifts are made on qint64, as an int can't hold them.
        const qint64 remaining = (qint64(1) << 42) - (qint64(1) << 40) - 100;
        QCOMPARE(CUtility::GetCloudFreeSpace(), remaining);
        // The call has a second effect: the figure it returns is also kept in DataCenter's user
        // info, where it can be read without another request.
        UserInfo stored;
        DataCenter::GetInstance()->GetUserInfo(&stored);
        QCOMPARE(stored.spaceRemain, remaining);
    }

    void cloudFreeSpaceUnknown_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        // Each row fails differently: a good reply that lacks the remaining space, a refusal in
        // the body despite status 200, and an error status despite a body that reports success.
        QTest::newRow("reply without the figure")
            << Json("{'state':true,'data':{'user_name':'n','sapce':{'1':{'size_total':'2TB'}}}}")
            << 200;
        QTest::newRow("refused") << Json("{'state':false,'message':'x'}") << 200;
        QTest::newRow("service error") << Json("{'state':true}") << 500;
    }

    void cloudFreeSpaceUnknown()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        FakeApi api;
        QVERIFY(api.IsRunning());
        api.Answer("GET", "/pc/user/login_info", reply, status);
        // Unknown is -1 and not 0, which would mean a full drive. The single request counted next
        // shows that the failure is not retried within the call.
        QCOMPARE(CUtility::GetCloudFreeSpace(), -1);
        QCOMPARE(api.RequestsTo("GET", "/pc/user/login_info").size(), 1);
    }

    // An entry with a leading dot matches the end of a name, so "photo.DS_Store" is filtered; the
    // others must equal the whole name, so "old_Thumbs.db" is not. Case counts in both.
    void uploadFilterDefault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("filtered");
        QTest::newRow(".DS_Store") << ".DS_Store" << true;
        QTest::newRow("ends in .DS_Store") << "photo.DS_Store" << true;
        QTest::newRow("Thumbs.db") << "Thumbs.db" << true;
        QTest::newRow("thumbs.db in other case") << "thumbs.db" << false;
        QTest::newRow("longer than Thumbs.db") << "old_Thumbs.db" << false;
        QTest::newRow("Desktop.ini") << "Desktop.ini" << true;
        QTest::newRow("desktop.ini in other case") << "desktop.ini" << false;
        QTest::newRow("a plain file") << "notes.txt" << false;
    }

    void uploadFilterDefault()
    {
        QFETCH(QString, name);
        QFETCH(bool, filtered);
        QCOMPARE(CUtility::IsUploadFiltered(name), filtered);
    }

    void uploadFilterOwnList_data()
    {
        QTest::addColumn<QStringList>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("filtered");
        // An empty entry matches only an empty name. Treated as an ending it would filter
        // everything, since every string ends in the empty one.
        QTest::newRow("empty entry, empty name") << QStringList{""} << "" << true;
        QTest::newRow("empty entry, a name") << QStringList{""} << "a" << false;
        // The user's list replaces the default instead of adding to it: with an empty one even
        // ".DS_Store" is uploaded.
        QTest::newRow("empty list") << QStringList() << ".DS_Store" << false;
        QTest::newRow(".tmp itself") << QStringList{".tmp"} << ".tmp" << true;
        QTest::newRow("ends in .tmp") << QStringList{".tmp"} << "a.tmp" << true;
        QTest::newRow(".TMP in other case") << QStringList{".tmp"} << "a.TMP" << false;
        QTest::newRow("later entry") << QStringList{"x", ".log"} << "a.log" << true;
    }

    void uploadFilterOwnList()
    {
        QFETCH(QStringList, filter);
        QFETCH(QString, name);
        QFETCH(bool, filtered);
        SettingManager *settings = SettingManager::GetInstance();
        const QStringList before = settings->GetUploadFilter();
        settings->SetUploadFilter(filter);
        // The result is kept until the old filter is back, because a failing QCOMPARE returns from
        // the function at once and would leave this row's filter to the tests that follow.
        const bool result = CUtility::IsUploadFiltered(name);
        settings->SetUploadFilter(before);
        QCOMPARE(result, filtered);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the .moc included after this line has to
// bring in its meta-object code.
VYN_TEST_MAIN(TestCUtility)
#include "tst_cutility.moc"

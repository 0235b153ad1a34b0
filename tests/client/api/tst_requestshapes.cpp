/*
 * Drives client operations against a fake service and compares the request it received, written
 * out as text, with an expected text. A row supplies an operation, the method and path that pick
 * its request, and the expected shape. The test runs the operation, takes the last recorded
 * request that matches, renders it through Shape and masks the values that vary by machine or run.
 * The clock is pinned before a row and released after it, because some requests carry values
 * derived from the time.
 */
#include "client/browser/CFileSystemThread.h"
#include "client/browser/CFileThumbThread.h"
#include "client/browser/FileOperator.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/core/SettingManager.h"
#include "client/login/CLoginThread.h"
#include "client/login/QrcodeRequests.h"
#include "client/records/CDirNode.h"
#include "client/transfer/CUtility.h"
#include "client/transfer/InitiateMultipartUploadRequest.h"
#include "common/Clock.h"
#include "testing/support/FakeApi.h"
#include "testing/support/TestMain.h"

#include <QDir>

#include <functional>

namespace {
using Operation = std::function<void(FakeApi &)>;
// In seconds, while the clock source works in milliseconds, so init multiplies by 1000. The
// thumbnail row's t=1700003600 is this value plus 3600.
constexpr qint64 kNow = 1700000000;
// The thumbnail row's folders come from the first five characters, split one, two, two: A/BC/DE.
const QString kHash = QStringLiteral("ABCDEF0123456789ABCDEF0123456789ABCDEF01");

// Texts that differ between machines or runs, and the names they are shown by.
using Masks = QList<QPair<QString, QString>>;

// Masks apply in list order, each to the result of the one before, so an earlier mask wins where
// two could match the same text.
QString Masked(QString text, const Masks &masks)
{
    for (const auto &mask : masks) {
        // QString::replace with an empty search text would insert the mask's name around every
        // character. Empty values do occur: a request without a passwd field yields one.
        if (!mask.first.isEmpty())
            text.replace(mask.first, mask.second);
    }
    return text;
}

// QMap iterates by key, so the text does not depend on the order in which the fields were sent.
// Values are joined unescaped, so a value holding an ampersand shows as in search_value=新
// a&b&user_id=10001.
QString Pairs(const QMap<QString, QString> &map)
{
    QStringList pairs;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    return pairs.join(QLatin1Char('&'));
}

// The header lines of a request, sorted: the cookie by its names, the
// language as the machine's, the length left out (an encoded body's length is
// the codec's, not the request's).
QStringList HeaderLines(const FakeRequest &request)
{
    QStringList lines;
    for (const auto &header : request.headers) {
        const QString name = QString::fromLatin1(header.first).toLower();
        if (name == QLatin1String("content-length"))
            continue;
        QString value = QString::fromLatin1(header.second);
        // The names show which sign-in cookies went out, while their values stay out of the
        // comparison.
        if (name == QLatin1String("cookie"))
            value = QString::fromLatin1(request.Cookies().keys().join(','));
        else if (name == QLatin1String("accept-language"))
            value = QStringLiteral("<locale>");
        lines.append(name + QStringLiteral(": ") + value);
    }
    // The expected texts rely on this order: accept-encoding, accept-language, connection,
    // content-type, cookie, host, user-agent, then x- headers. A new header must be added to a row
    // at its alphabetical place.
    lines.sort();
    return lines;
}

// What the service saw, as far as the request's sender decides it: method,
// host and path, the query and body as decoded, whether they came encoded,
// and every header.
QString Shape(const FakeRequest &request, const Masks &masks)
{
    // The label and path join without a separator because the path brings its own slash: webapi
    // and /pc/ufile/files give webapi/pc/ufile/files.
    QStringList lines{request.method + QLatin1Char(' ') + request.label
                      + QString::fromLatin1(request.path)};
    lines.append(QStringLiteral("query ") + Pairs(request.params));
    lines.append(request.encoded ? QStringLiteral("encoded") : QStringLiteral("plain"));
    lines += HeaderLines(request);
    // A body that did not decode into form fields is shown as received, such as <Upload/>. A GET
    // has neither and ends in "body " with nothing after it.
    const QString body
        = request.form.isEmpty() ? QString::fromUtf8(request.plainBody) : Pairs(request.form);
    lines.append(QStringLiteral("body ") + body);
    // Masking comes last, over the joined text, so one mask covers its value in the query, the
    // headers and the body alike.
    return Masked(lines.join(QLatin1Char('\n')), masks);
}

// A fresh code shown by the panel, as the login thread finds it.
QrcodeInfo ShowNewCode()
{
    // If the token cannot be fetched, parsing is skipped and the otherwise default info is still
    // stored. The state is set after parsing, so the stored code has state 1 whatever the reply
    // held.
    QrcodeInfo info;
    QByteArray reply;
    if (QrcodeRequests::FetchToken(&info, &reply))
        QrcodeRequests::ParseToken(reply, &info);
    info.state = 1;
    QrcodeRequests::Store(info);
    return info;
}

// The login thread from a confirmed code to its stored sign-in.
void SignInByCode(FakeApi &api)
{
    // The scan and the confirmation are both entered before the thread starts, so it never has to
    // wait for a user. A failing QVERIFY here leaves this function alone; the calling test goes on
    // to look for its request.
    FakeApi::SignOutClient();
    const QrcodeInfo info = ShowNewCode();
    api.Qrcode().Scan(info.uid);
    api.Qrcode().Confirm(info.uid, FakeApi::kUserId);
    CLoginThread thread;
    thread.start();
    QVERIFY(thread.wait(60000));
}

// Sets the folder id and nothing else. The limit, offset and sort fields in the expected query are
// therefore what the client fills in by itself.
void ListFolder(FakeApi &)
{
    CDirNode page;
    FileListRequest request;
    request.cid = QStringLiteral("0");
    QCOMPARE(CFileSystemThread::LoadPage(request, &page), 1);
}

// The key mixes a non-ASCII character, a space and an ampersand, so an escaping mistake would
// split or alter search_value. The page's result is ignored because the request is what counts.
void SearchDrive(FakeApi &)
{
    CDirNode page;
    FileListRequest request;
    request.cid = QStringLiteral("0");
    request.key = QStringLiteral("新 a&b");
    CFileSystemThread::LoadSearchPage(request, &page);
}

// Empties the thumbnail folder first, so no picture from an earlier run is there when the download
// begins. DownloadThumb is called directly and the thread is never started, so the request is sent
// from the test's own thread.
void FetchThumb(FakeApi &)
{
    QDir(SettingManager::GetInstance()->GetThumbPath()).removeRecursively();
    CFileThumbThread thread;
    const QString address
        = CFileThumbThread::SignedAddress(kHash, kNow, QStringLiteral("sign text"));
    thread.DownloadThumb(address, QStringLiteral("42"));
}

// The bucket ends up as a prefix of the host: bucket and oss.example give bucket.oss.example.
void SendToObjectStore(FakeApi &)
{
    InitiateMultipartUploadRequest request("bucket", "dir/object.bin", "oss.example");
    request.AddHeader("x-oss-security-token", "token");
    CUtility::SendObjectStorageRequest(request, "<Upload/>", nullptr);
}
} // namespace

// QtTest stores column values by metatype, so the std::function alias needs this before addColumn
// and QFETCH can use it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Operation)

// The requests that other folders send, as the fake service receives them:
// each must keep its method, headers and body whatever path it takes to the
// wire.
class TestRequestShapes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Clock::SetSourceForTest([] { return kNow * 1000; });
    }
    // Runs after each row, also a failed one, so the pinned time cannot leak into a later test.
    void cleanup() { Clock::SetSourceForTest({}); }

    void sentAsBefore_data();
    void sentAsBefore()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, method);
        QFETCH(QByteArray, path);
        QFETCH(QString, shape);
        FakeApi api;
        QVERIFY(api.IsRunning());
        operation(api);
        QList<FakeRequest> requests;
        // An operation may send several requests; signing in by code sends both a poll and a
        // login. Method and path together choose the one the row is about.
        for (const FakeRequest &request : api.Service().Requests()) {
            if (request.method == method && request.path == path)
                requests.append(request);
        }
        QVERIFY(!requests.isEmpty());
        // The emptiness check above must come first, since last() requires a non-empty list. When
        // a request was repeated, as polls can be, the latest is compared.
        const FakeRequest &request = requests.last();
        QrcodeInfo code;
        // Read after the operation has run, because the operation itself may store a new code.
        DataCenter::GetInstance()->GetQrcodeInfo(&code);
        // The passwd value is taken from the request under test, as it differs per sign-in. The
        // time is masked together with its "time=" prefix so that the same digits elsewhere stay
        // untouched.
        const Masks masks{
            {request.form.value(QStringLiteral("passwd")), QStringLiteral("<random>")},
            {DataCenter::GetInstance()->GetUserAgent(), QStringLiteral("<agent>")},
            {api.Qrcode().LastUid(), QStringLiteral("<uid>")},
            {GetMachineId(true), QStringLiteral("<machine>")},
            {GetMachineId(false), QStringLiteral("<machine:>")},
            {GetHostName(), QStringLiteral("<host>")},
            {code.sign, QStringLiteral("<sign>")},
            {QStringLiteral("time=%1").arg(code.time), QStringLiteral("time=<time>")}};
        QCOMPARE(Shape(request, masks), shape);
    }
};

void TestRequestShapes::sentAsBefore_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("shape");
    // Static because the lambdas below run after this function has returned, when an ordinary
    // local would be gone. It also needs no capture.
    static QString error;
    FileOperator *files = FileOperator::GetInstance();
    const QString qt = QStringLiteral("accept-encoding: gzip, deflate\n"
                                      "accept-language: <locale>\n"
                                      "connection: Keep-Alive\n");
    const QString form
        = QStringLiteral("content-type: application/x-www-form-urlencoded;charset=UTF-8\n");
    // The QR and object store rows leave this line out, so they fail if sign-in cookies are sent
    // there.
    const QString signedIn = QStringLiteral("cookie: CID,SEID,UID,user_id\n");
    const QString api = QStringLiteral("host: webapi.vyn.example\nuser-agent: <agent>\n");
    const QString qrcode = QStringLiteral("host: qrcodeapi.vyn.example\nuser-agent: <agent>\n");

    // The streamed types must match the columns exactly, hence the explicit Operation and
    // QByteArray. A bare literal is stored as QString, which suits the method column.
    QTest::newRow("folder page")
        << Operation(&ListFolder) << "GET" << QByteArray("/pc/ufile/files")
        << "GET webapi/pc/ufile/files\nquery aid=1&asc=1&cid=0&custom_order=0&limit=100&offset=0"
           "&record_open_time=1&show_dir=1&user_id=10001\nencoded\n"
               + qt + signedIn + api + "body ";
    QTest::newRow("search page")
        << Operation(&SearchDrive) << "GET" << QByteArray("/pc/ufile/search")
        << "GET webapi/pc/ufile/search\nquery cid=0&limit=100&offset=0&search_value=新 a&b"
           "&user_id=10001\nencoded\n"
               + qt + signedIn + api + "body ";
    QTest::newRow("thumbnail: encoded mode off")
        << Operation(&FetchThumb) << "GET"
        << QByteArray("/thumb/A/BC/DE/" + kHash.toLatin1() + "_100")
        << "GET thumb/thumb/A/BC/DE/" + kHash
               + "_100\nquery s=e_QwMRPuPSKEOZzp_7ZaBg&t=1700003600"
                 "\nplain\n"
               + qt + signedIn + "host: thumb.vyn.example\nuser-agent: <agent>\nbody ";
    // The trailing comma of the id list reaches the service unchanged, and the empty third
    // argument adds no field.
    QTest::newRow("copy") << Operation([files](FakeApi &) {
        files->Copy(QStringLiteral("11,12,"), QStringLiteral("5"), QString(), &error);
    }) << "POST" << QByteArray("/pc/ufile/copy")
                          << "POST webapi/pc/ufile/copy\nquery \nencoded\n" + qt + form + signedIn
                                 + api + "body fid=11,12,&pid=5";
    // The new name has to arrive as one file_name field despite its space and ampersand.
    QTest::newRow("rename") << Operation([files](FakeApi &) {
        files->Rename(QStringLiteral("11"), QStringLiteral("新 a&b"), &error);
    }) << "POST" << QByteArray("/pc/ufile/update")
                            << "POST webapi/pc/ufile/update\nquery \nencoded\n" + qt + form
                                   + signedIn + api + "body file_id=11&file_name=新 a&b";
    // The single id becomes "11," in the body, and the request arrives plain, unlike copy and
    // rename.
    QTest::newRow("star: bare") << Operation([files](FakeApi &) {
        files->StarFiles({QStringLiteral("11")}, QStringLiteral("0"), 1);
    }) << "POST" << QByteArray("/pc/ufile/star")
                                << "POST webapi/pc/ufile/star\nquery \nplain\n" + qt + form
                                       + signedIn + api
                                       + "body aid=1&cid=0&ids=11,&star=1&user_id=10001";
    QTest::newRow("hide: bare") << Operation([files](FakeApi &) {
        files->HideFiles({QStringLiteral("11")}, true, &error);
    }) << "POST" << QByteArray("/pc/ufile/hiddenfiles")
                                << "POST webapi/pc/ufile/hiddenfiles\nquery \nplain\n" + qt + form
                                       + signedIn + api + "body fid=11,&hidden=1&user_id=10001";
    // The argument 1 arrives as show=0, so the sense is reversed on the wire. The empty first
    // argument leaves no field in the query.
    QTest::newRow("hidden switch: bare")
        << Operation([files](FakeApi &) { files->SwitchHidden(QString(), 1, &error); }) << "GET"
        << QByteArray("/pc/ufile/hiddenswitch")
        << "GET webapi/pc/ufile/hiddenswitch\nquery show=0&user_id=10001\nplain\n" + qt + signedIn
               + api + "body ";
    QTest::newRow("QR token") << Operation([](FakeApi &) { ShowNewCode(); }) << "GET"
                              << QByteArray("/api/1.0/windows/1.0/token")
                              << "GET qrcodeapi/api/1.0/windows/1.0/token\nquery \nencoded\n" + qt
                                     + qrcode + "body ";
    // A token is fetched first because the picture's query carries the uid that came with it.
    QTest::newRow("QR picture")
        << Operation([](FakeApi &) {
               QrcodeInfo info = ShowNewCode();
               QByteArray reply;
               QrcodeRequests::FetchImage(&info, &reply);
           })
        << "GET" << QByteArray("/api/1.0/windows/1.0/qrcode")
        << "GET qrcodeapi/api/1.0/windows/1.0/qrcode\n"
           "query client=5&device_id=<machine>&qrfrom=1&uid=<uid>\nencoded\n"
               + qt + qrcode + "body ";
    QTest::newRow("login poll") << Operation(&SignInByCode) << "GET" << QByteArray("/get/status/")
                                << "GET qrcodeapi/get/status/\n"
                                   "query sign=<sign>&time=<time>&uid=<uid>\nencoded\n"
                                       + qt + qrcode + "body ";
    // Runs the same sign-in as the poll row and picks its later request. Here device_id uses the
    // GetMachineId(false) form, whereas the picture request uses the GetMachineId(true) one.
    QTest::newRow("QR login")
        << Operation(&SignInByCode) << "POST" << QByteArray("/app/1.0/windows/1.0/login/qrcode")
        << "POST passport/app/1.0/windows/1.0/login/qrcode\nquery \nencoded\n" + qt + form
               + "host: passport.vyn.example\nuser-agent: <agent>\n"
                 "body account=<uid>&app=windows&device=<host>&device_id=<machine:>"
                 "&mac=<machine:>&network=5&passwd=<random>";
    // The label is the full host rather than a short service name, and the uploads parameter has
    // an empty value that must still be sent.
    QTest::newRow("object store: not signed in, address kept")
        << Operation(&SendToObjectStore) << "POST" << QByteArray("/dir/object.bin")
        << "POST bucket.oss.example/dir/object.bin\nquery uploads=\nplain\n" + qt
               + "content-type: application/octet-stream\nhost: bucket.oss.example\n"
                 "user-agent: <agent>\nx-oss-security-token: token\nbody <Upload/>";
}

VYN_TEST_MAIN(TestRequestShapes)
#include "tst_requestshapes.moc"

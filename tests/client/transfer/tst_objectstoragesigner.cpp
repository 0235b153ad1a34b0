/*
 * Checks the signing of object storage requests from the bottom up: HMAC-SHA1 and Base64 first,
 * then host, path and canonical strings, then the complete Authorization header. Qt Test runs a
 * slot such as sign() once for each row that its sign_data() partner adds, handing values over by
 * column name through QFETCH. Expected values are literals or come from Qt's own HMAC, so the code
 * under test is not measured against itself. The small helpers convert between QByteArray and
 * std::string and build requests with a fixed method and endpoint.
 */
#include "client/transfer/CUtility.h"
#include "client/transfer/ObjectStorageRequest.h"
#include "client/transfer/ObjectStorageSigner.h"
#include "testing/support/TestMain.h"

#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace {
// Returns the digest as lowercase hex, the form in which the tables and toHex() write it. Key and
// data go in with explicit lengths, so a zero byte inside them would not cut them short.
QByteArray Hmac(const QByteArray &key, const QByteArray &data)
{
    // A SHA-1 digest is 20 raw bytes with no terminator, which is why the length is repeated when
    // the QByteArray is built.
    unsigned char out[20];
    CUtility::HmacSha1(out,
                       reinterpret_cast<const unsigned char *>(key.constData()),
                       key.size(),
                       reinterpret_cast<const unsigned char *>(data.constData()),
                       data.size());
    return QByteArray(reinterpret_cast<const char *>(out), 20).toHex();
}

using Pairs = QList<QPair<QByteArray, QByteArray>>;

// Method and endpoint are fixed, so bucket "b" gives host "b.E". Pairs are added in list order
// with duplicates kept, which lets a row test sorting and the first-one-wins rule.
ObjectStorageRequest Request(const QByteArray &bucket,
                             const QByteArray &object,
                             const Pairs &parameters = {},
                             const Pairs &headers = {})
{
    ObjectStorageRequest request;
    request.Init("GET", bucket.toStdString(), object.toStdString(), "E");
    for (const auto &parameter : parameters)
        request.AddParameter(parameter.first.toStdString(), parameter.second.toStdString());
    for (const auto &header : headers)
        request.AddHeader(header.first.toStdString(), header.second.toStdString());
    return request;
}

QByteArray Bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}
} // namespace

// QVariant needs this to carry Pairs through addColumn and QFETCH. It has to stand at global
// scope, and the alias keeps the comma of QPair out of the macro argument.
Q_DECLARE_METATYPE(Pairs)

class TestObjectStorageSigner : public QObject
{
    Q_OBJECT

private slots:
    // RFC 2202, section 3.
    void hmacSha1_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                           << QByteArray("b617318655057264e28bc0b6fb378c8ef146be00");
        QTest::newRow("2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                           << QByteArray("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
        // Key and data bytes above 0x7f would show up any sign extension. The 50 data bytes follow
        // a 64-byte inner pad, so the inner hash covers 114 bytes and runs over more than one
        // block.
        QTest::newRow("3") << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                           << QByteArray("125d7342b9ac11cd91a39af48aa17b4f63f175d3");
        QTest::newRow("4") << QByteArray::fromHex(
            "0102030405060708090a0b0c0d0e0f10111213141516171819")
                           << QByteArray(50, '\xcd')
                           << QByteArray("4c9007f4026250c6bc8414f9bf50c86c2d7235da");
        QTest::newRow("5") << QByteArray(20, '\x0c') << QByteArray("Test With Truncation")
                           << QByteArray("4c1a03424b55e07fe7f27be1d58bb9324a9a5a04");
        QTest::newRow("6: key of 80 bytes is hashed first")
            << QByteArray(80, '\xaa')
            << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
            << QByteArray("aa4ae5e15272d00e95705637ce8a3b55ed402112");
        // The 73 data bytes also exceed a block, so both the key reduction and a longer inner hash
        // are exercised together.
        QTest::newRow("7") << QByteArray(80, '\xaa')
                           << QByteArray("Test Using Larger Than Block-Size Key and Larger Than "
                                         "One Block-Size Data")
                           << QByteArray("e8e99d0f45237d786d6bbaa7965c7808bbff1a91");
    }

    void hmacSha1()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, digest);
        QCOMPARE(Hmac(key, data), digest);
    }

    // Keys at and around the block size against an independent HMAC.
    void hmacKeyLengths_data()
    {
        QTest::addColumn<int>("length");
        // SHA-1 works on 64-byte blocks: 63 is padded by one byte, 64 fits exactly, and 65 is the
        // first length whose key is hashed down before use. An off-by-one in that comparison fails
        // at 64 or 65.
        for (int length : {0, 63, 64, 65})
            QTest::addRow("%d bytes", length) << length;
    }

    void hmacKeyLengths()
    {
        QFETCH(int, length);
        const QByteArray key(length, 'k');
        const QByteArray data("payload");
        // Qt takes the message first and the key second, the reverse of Hmac().
        QCOMPARE(Hmac(key, data),
                 QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha1).toHex());
    }

    // RFC 4648, section 10.
    void base64_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // The rows go through the three remainders of length modulo 3: one byte left over gives
        // "==", two give "=", none gives no padding.
        QTest::newRow("f") << QByteArray("f") << QByteArray("Zg==");
        QTest::newRow("fo") << QByteArray("fo") << QByteArray("Zm8=");
        QTest::newRow("foo") << QByteArray("foo") << QByteArray("Zm9v");
        QTest::newRow("foob") << QByteArray("foob") << QByteArray("Zm9vYg==");
        QTest::newRow("fooba") << QByteArray("fooba") << QByteArray("Zm9vYmE=");
        QTest::newRow("foobar") << QByteArray("foobar") << QByteArray("Zm9vYmFy");
        // The bits of fb ff fe split into 62, 63, 63, 62, which reaches the last two characters of
        // the standard alphabet, "+" and "/".
        QTest::newRow("high bytes") << QByteArray("\xfb\xff\xfe") << QByteArray("+//+");
    }

    void base64()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        const auto *bytes = reinterpret_cast<const unsigned char *>(in.constData());
        QCOMPARE(Bytes(CUtility::Base64Encode(bytes, in.size())), out);
        // Thirteen markers cover outputs of up to 12 characters plus the byte after them; the
        // remaining three elements are zero. A row with more than 9 input bytes would need a
        // larger buffer.
        char buffer[16] = {'#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#'};
        const int written = CUtility::Base64EncodeTo(bytes, in.size(), buffer);
        QCOMPARE(QByteArray(buffer, written), out);
        QCOMPARE(buffer[written], '#'); // no terminating zero
    }

    void derivation_data()
    {
        QTest::addColumn<QByteArray>("bucket");
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("resource");
        // The bucket moves into the host name, so the path leaves it out, while the signed
        // resource puts it back in front.
        QTest::newRow("object in a bucket")
            << QByteArray("b") << QByteArray("dir/f.bin") << QByteArray("b.E")
            << QByteArray("/dir/f.bin") << QByteArray("/b/dir/f.bin");
        // Even without an object name the path is "/" and the resource keeps the slash after the
        // bucket.
        QTest::newRow("empty key") << QByteArray("b") << QByteArray() << QByteArray("b.E")
                                   << QByteArray("/") << QByteArray("/b/");
        // Without a bucket the host is the bare endpoint, with no leading dot, and the resource
        // equals the path.
        QTest::newRow("no bucket") << QByteArray() << QByteArray("k") << QByteArray("E")
                                   << QByteArray("/k") << QByteArray("/k");
        QTest::newRow("verbatim, nothing encoded")
            << QByteArray("b") << QByteArray("a b/ü?") << QByteArray("b.E") << QByteArray("/a b/ü?")
            << QByteArray("/b/a b/ü?");
    }

    void derivation()
    {
        QFETCH(QByteArray, bucket);
        QFETCH(QByteArray, object);
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, resource);
        const ObjectStorageRequest request = Request(bucket, object);
        QCOMPARE(Bytes(request.Host()), host);
        QCOMPARE(Bytes(request.Path()), path);
        QCOMPARE(Bytes(ObjectStorageSigner::CanonicalResource(request)), resource);
        // Init leaves exactly one header, Host, and the next check finds it under a different
        // casing.
        QCOMPARE(request.GetHeaders().size(), size_t(1));
        QCOMPARE(Bytes(request.GetHeader("HOST")), host);
    }

    void canonicalResource_data()
    {
        QTest::addColumn<Pairs>("parameters");
        QTest::addColumn<QByteArray>("resource");
        QTest::newRow("part upload") << Pairs{{"uploadId", "X"}, {"partNumber", "3"}}
                                     << QByteArray("/b/o?partNumber=3&uploadId=X");
        // An empty value drops the "=" as well, leaving the bare name.
        QTest::newRow("empty value") << Pairs{{"uploads", ""}} << QByteArray("/b/o?uploads");
        QTest::newRow("byte order")
            << Pairs{{"uploads", ""}, {"sequential", ""}} << QByteArray("/b/o?sequential&uploads");
        // Parameter names are matched with their case, unlike header names: "UploadId" is left out
        // although "uploadId" is signed.
        QTest::newRow("unsigned names left out")
            << Pairs{{"max-parts", "5"}, {"uploadId", "X"}, {"UploadId", "Y"}}
            << QByteArray("/b/o?uploadId=X");
        QTest::newRow("first of a repeated name")
            << Pairs{{"uploadId", "A"}, {"uploadId", "B"}} << QByteArray("/b/o?uploadId=A");
    }

    void canonicalResource()
    {
        QFETCH(Pairs, parameters);
        QFETCH(QByteArray, resource);
        QCOMPARE(Bytes(ObjectStorageSigner::CanonicalResource(Request("b", "o", parameters))),
                 resource);
    }

    void canonicalHeaders_data()
    {
        QTest::addColumn<Pairs>("headers");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("case folded, first wins")
            << Pairs{{"X-OSS-Meta", "one"}, {"x-oss-meta", "two"}}
            << QByteArray("x-oss-meta:one\n");
        QTest::newRow("sorted by name")
            << Pairs{{"x-oss-z", "1"}, {"x-oss-a", "2"}} << QByteArray("x-oss-a:2\nx-oss-z:1\n");
        // The prefix that counts is "x-oss-" with its final hyphen, so "X-Oss" and "x-ossa" both
        // miss it.
        QTest::newRow("other headers give no line")
            << Pairs{{"Content-Type", "t"}, {"X-Oss", "v"}, {"x-ossa", "w"}} << QByteArray();
        // Leading, inner and trailing spaces all stay in the signed line; trimming them would
        // change the signature.
        QTest::newRow("values as stored")
            << Pairs{{"x-oss-v", " a  b "}} << QByteArray("x-oss-v: a  b \n");
    }

    void canonicalHeaders()
    {
        QFETCH(Pairs, headers);
        QFETCH(QByteArray, text);
        QCOMPARE(Bytes(ObjectStorageSigner::CanonicalHeaders(Request("b", "o", {}, headers))),
                 text);
    }

    // AddHeader leaves an existing header alone, whereas SetHeader replaces it; both ignore the
    // case of the name.
    void headerOperations()
    {
        ObjectStorageRequest request = Request("b", "o");
        request.AddHeader("Date", "one");
        request.AddHeader("date", "two");
        QCOMPARE(Bytes(request.GetHeader("DATE")), QByteArray("one"));
        request.SetHeader("DaTe", "three");
        QCOMPARE(request.GetHeaders().count("date"), size_t(1));
        // The stored name takes the new spelling too, so assigning only the value to the existing
        // entry would fail here. The count check above returns on failure, so find() has an entry
        // to dereference.
        QCOMPARE(request.GetHeaders().find("date")->first, std::string("DaTe"));
        request.SetContentType("text/plain");
        QCOMPARE(Bytes(request.GetHeader("content-type")), QByteArray("text/plain"));
    }

    void sign_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("secret");
        QTest::newRow("date kept, token signed") << QByteArray("Tue, 01 Dec 2026 08:05:09 GMT")
                                                 << QByteArray("tok") << QByteArray("secret");
        QTest::newRow("no token") << QByteArray("Tue, 01 Dec 2026 08:05:09 GMT") << QByteArray()
                                  << QByteArray("secret");
        // A Date header that is present but empty is treated like a missing one: Sign fills it in,
        // without leaving a second entry.
        QTest::newRow("empty date replaced")
            << QByteArray("") << QByteArray("tok") << QByteArray("secret");
        QTest::newRow("empty secret")
            << QByteArray("Tue, 01 Dec 2026 08:05:09 GMT") << QByteArray("tok") << QByteArray();
        // One byte over the SHA-1 block size, so the secret itself is hashed before it keys the
        // HMAC.
        QTest::newRow("secret of 65 bytes") << QByteArray("Tue, 01 Dec 2026 08:05:09 GMT")
                                            << QByteArray("tok") << QByteArray(65, 's');
    }

    void sign()
    {
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, secret);
        ObjectStorageRequest request;
        request.Init("PUT", "b", "dir/f.bin", "E");
        request.AddParameter("partNumber", "3");
        request.AddParameter("uploadId", "X");
        request.AddHeader("date", date.toStdString());
        ObjectStorageSigner::Sign({"KEY", secret.toStdString(), token.toStdString()}, request);
        // Read back after signing because Sign may have supplied the date, and the expected text
        // must contain the value actually signed.
        const QByteArray sentDate = Bytes(request.GetHeader("Date"));
        if (!date.isEmpty())
            QCOMPARE(sentDate, date);
        QVERIFY(!sentDate.isEmpty());
        QCOMPARE(request.GetHeaders().count("date"), size_t(1));
        QCOMPARE(Bytes(request.GetHeader("x-oss-security-token")), token);
        // An independent computation of the published string to sign.
        QByteArray text = "PUT\n\n\n" + sentDate + "\n";
        // The two empty lines after PUT stand for the unset Content-MD5 and Content-Type. Without
        // a token its line is absent altogether, not present with an empty value.
        if (!token.isEmpty())
            text += "x-oss-security-token:" + token + "\n";
        text += "/b/dir/f.bin?partNumber=3&uploadId=X";
        // Authorization is already set at this point but is not part of the text, so building the
        // string again gives what was signed.
        QCOMPARE(Bytes(ObjectStorageSigner::StringToSign(request)), text);
        const QByteArray signature
            = QMessageAuthenticationCode::hash(text, secret, QCryptographicHash::Sha1).toBase64();
        // Checks the reference value itself: 20 bytes are six groups of three plus two bytes, so
        // 24 characters, then three and one "=".
        QCOMPARE(signature.size(), 28);
        QVERIFY(signature.endsWith('='));
        QCOMPARE(Bytes(request.GetHeader("Authorization")), "OSS KEY:" + signature);
        // Signing again keeps the date and replaces token and signature.
        ObjectStorageSigner::Sign({"", secret.toStdString(), "other"}, request);
        QCOMPARE(Bytes(request.GetHeader("Date")), sentDate);
        QCOMPARE(Bytes(request.GetHeader("x-oss-security-token")), QByteArray("other"));
        // The empty key id leaves nothing between "OSS " and the colon.
        QVERIFY(Bytes(request.GetHeader("Authorization")).startsWith("OSS :"));
    }

    // Fills the fields that sign() leaves blank. MD5 comes before the content type although it is
    // added later, header lines end in a newline, and the resource ends the text without one.
    void stringToSignHeaders()
    {
        ObjectStorageRequest request;
        request.Init("POST", "b", "o", "E");
        request.AddParameter("uploads", "");
        request.SetContentType("application/octet-stream");
        request.AddHeader("Content-MD5", "md5");
        request.AddHeader("Date", "D");
        request.AddHeader("x-oss-callback", "cb");
        QCOMPARE(
            Bytes(ObjectStorageSigner::StringToSign(request)),
            QByteArray("POST\nmd5\napplication/octet-stream\nD\nx-oss-callback:cb\n/b/o?uploads"));
    }

    void gmtDate_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    }

    void gmtDate()
    {
        QFETCH(QLocale, locale);
        // A default-constructed QLocale captures the current default. It is restored before the
        // first check, since a failing check returns from the slot and would leave the foreign
        // locale to later tests.
        const QLocale before;
        QLocale::setDefault(locale);
        const QByteArray date = Bytes(CUtility::GmtDate());
        QLocale::setDefault(before);
        static const QRegularExpression form(
            QStringLiteral("^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d "
                           "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)"
                           " \\d{4} \\d\\d:\\d\\d:\\d\\d GMT$"));
        QVERIFY2(form.match(QString::fromLatin1(date)).hasMatch(), date.constData());
        // The last four characters, " GMT", are cut off because the format has no field for them.
        // Parsing in English keeps the day and month names independent of the machine's locale.
        const QDateTime parsed = QLocale(QLocale::English)
                                     .toDateTime(QString::fromLatin1(date.left(date.size() - 4)),
                                                 QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"));
        // The parsed value counts as local time. setTimeSpec relabels the same clock reading as
        // UTC, whereas a conversion would shift it by the zone offset.
        QDateTime utc = parsed;
        utc.setTimeSpec(Qt::UTC);
        // The tolerance allows for the dropped fraction of a second and a slow run, yet local time
        // passed off as GMT would miss by the zone offset.
        QVERIFY(qAbs(utc.secsTo(QDateTime::currentDateTimeUtc())) < 5);
    }

    void subResources()
    {
        InitOssSubResources();
        // Adding or removing a name in the table means changing this number as well.
        QCOMPARE(OssSubResources().size(), size_t(70));
        QVERIFY(OssSubResources().count("x-oss-process"));
        QVERIFY(!OssSubResources().count("UploadId"));
    }

    void toLowerAscii()
    {
        std::string text = "AbC-\xc3\x9c\xff";
        CUtility::ToLowerAscii(text);
        // Only A to Z change. The bytes c3 9c are "Ü" in UTF-8 and ff is not valid UTF-8, so both
        // a Unicode-aware and a locale-dependent lowering could alter them.
        QCOMPARE(Bytes(text), QByteArray("abc-\xc3\x9c\xff"));
    }
};

// The Q_OBJECT class lives in a .cpp file, so its moc output has to be included after the class;
// without it the meta-object code would be missing at link time.
VYN_TEST_MAIN(TestObjectStorageSigner)
#include "tst_objectstoragesigner.moc"

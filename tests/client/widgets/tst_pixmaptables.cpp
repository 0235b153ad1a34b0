/*
 * Checks that image names lead to the right pixmaps, both through a table object of the test's own
 * and through DataCenter. Lookups hand back a pointer, so most comparisons are of addresses: two
 * names with the same pointer share one image, and the pointer for "unknown" marks a miss. The
 * test's own tables are filled in initTestCase and stay shared by the later tests, while the tests
 * that go through DataCenter call its Init methods themselves.
 */
#include "client/core/DataCenter.h"
#include "client/records/CFileNode.h"
#include "client/widgets/PixmapTables.h"
#include "client/widgets/RowIcon.h"
#include "resources/VynResources.h"
#include "testing/support/TestMain.h"

#include <QLabel>
#include <QTemporaryDir>

// The images behind DataCenter::GetPixmap: names folded as the file types
// are, one map per scale, "unknown" for any name without an image.
class TestPixmapTables : public QObject
{
    Q_OBJECT

    PixmapTables m_tables;

    // Starts from nullptr, so a lookup that sets nothing comes back as a null pointer. The tests
    // compare the pointer or read through it and never delete it.
    QPixmap *Pixmap(const QString &name, bool larger = false)
    {
        QPixmap *pixmap = nullptr;
        m_tables.GetPixmap(name, &pixmap, larger);
        return pixmap;
    }

private slots:
    void initTestCase()
    {
        // The resources are set up before InitPixmaps fills the tables with the compiled-in
        // images.
        InitVynResources();
        m_tables.InitPixmaps();
    }

    void compiledInImagesAreFound()
    {
        QPixmap *unknown = Pixmap("unknown");
        QVERIFY(!unknown->isNull());
        const QStringList names{"code", "xlsx", "docx", "ppt", "txt", "rar"};
        for (const QString &name : names) {
            QVERIFY2(Pixmap(name) != unknown, qPrintable(name));
            QCOMPARE(Pixmap(name)->size(), QSize(32, 32));
            QCOMPARE(Pixmap(name, true)->size(), QSize(64, 64));
        }
        // These compare pointers, not pixels: "DOCX" must reach the very object "docx" does, and
        // "cpp" and "tar" must share the images of "code" and "rar".
        QCOMPARE(Pixmap("DOCX"), Pixmap("docx"));
        QCOMPARE(Pixmap("cpp"), Pixmap("code"));
        QCOMPARE(Pixmap("tar"), Pixmap("rar"));
        QCOMPARE(Pixmap("no-such-image"), unknown);
    }

    // Documents, archives, music, pictures and videos a list names have
    // pictures of their own, in the state holder's lookup and in a row.
    void fileTypesHavePictures_data()
    {
        QTest::addColumn<QString>("extension");
        for (const char *extension : {"pdf",
                                      "zip",
                                      "7z",
                                      "mp3",
                                      "flac",
                                      "jpg",
                                      "jpeg",
                                      "png",
                                      "gif",
                                      "bmp",
                                      "mp4",
                                      "mkv",
                                      "avi",
                                      "mov",
                                      "flv",
                                      "ts"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }

    void fileTypesHavePictures()
    {
        QFETCH(QString, extension);
        DataCenter *data = DataCenter::GetInstance();
        data->InitPixmaps();
        QPixmap *unknown = nullptr;
        data->GetPixmap(QStringLiteral("unknown"), &unknown, false);
        for (const bool larger : {false, true}) {
            QPixmap *picture = nullptr;
            // The upper-case name, such as "PDF", checks that case is folded on this path as well.
            data->GetPixmap(extension.toUpper(), &picture, larger);
            QVERIFY(picture && !picture->isNull());
            QVERIFY(picture != unknown);
            QCOMPARE(picture->size(), larger ? QSize(64, 64) : QSize(32, 32));
        }
        QPixmap *picture = nullptr;
        data->GetPixmap(extension, &picture, false);
        CFileNode file;
        file.SetType(1);
        // No extension key is set, so the row has to take the extension from the name, here
        // "样例.pdf" for the first row.
        file.SetName(QStringLiteral("样例.") + extension);
        QLabel row;
        RowIcon::Apply(&row, &file, false);
        // Copies of a QPixmap keep its cacheKey until one is modified, so equal keys mean the
        // label shows the table's own image and not a lookalike.
        QCOMPARE(row.pixmap(Qt::ReturnByValue).cacheKey(), picture->cacheKey());
    }

    void labelColoursHaveImages()
    {
        DataCenter *data = DataCenter::GetInstance();
        data->InitLabelColors();
        const QMap<QString, QString> icons = data->GetLabelColorIcons();
        QCOMPARE(icons.size(), 7);
        for (const QString &image : icons)
            QVERIFY2(Pixmap(image) != Pixmap("unknown"), qPrintable(image));
    }

    void loadPixmapsKeyRule()
    {
        QTemporaryDir dir;
        QPixmap dot(5, 5);
        dot.fill(Qt::red);
        QVERIFY(dot.save(dir.filePath("A.B@2x.png"), "PNG"));
        QVERIFY(dot.save(dir.filePath("noext"), "PNG"));
        m_tables.LoadPixmaps(dir.path() + QLatin1Char('/'), 2);
        QCOMPARE(Pixmap("a.b", true)->size(), QSize(5, 5));
        QCOMPARE(Pixmap("noext", true), Pixmap("unknown", true));
    }

    // The state holder's operations reach the run's one set of tables.
    void stateHolderForwards()
    {
        DataCenter *data = DataCenter::GetInstance();
        data->InitPixmaps();
        QPixmap *viaHolder = nullptr;
        data->GetPixmap(QStringLiteral("cpp"), &viaHolder, false);
        QPixmap *direct = nullptr;
        PixmapTables::Instance()->GetPixmap(QStringLiteral("code"), &direct, false);
        // Equal pointers are possible only if DataCenter and PixmapTables::Instance() read the
        // same tables; m_tables is a separate object.
        QCOMPARE(viaHolder, direct);
        QVERIFY(!viaHolder->isNull());
    }
};

VYN_TEST_MAIN(TestPixmapTables)
#include "tst_pixmaptables.moc"

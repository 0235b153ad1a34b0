/*
 * Checks the order in which RowIcon::Name chooses an icon name for a list row. Folders and groups
 * of items have fixed names, videos go by their definition where it has an icon, and other files
 * go by the extension key and then by the extension in the name. Each table row fills a node
 * through its setters and compares the resulting string, so no image is loaded.
 */
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/widgets/RowIcon.h"
#include "testing/support/TestMain.h"

class TestRowIcon : public QObject
{
    Q_OBJECT

private slots:
    void name_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("definition");
        QTest::addColumn<QString>("extensionKey");
        QTest::addColumn<QString>("icon");
        QTest::newRow("folder") << 0 << "照片" << 0 << false << 0 << ""
                                << "folder";
        QTest::newRow("hidden folder") << 0 << "私密" << 1 << false << 0 << ""
                                       << "folder_invisible";
        QTest::newRow("several items") << 2 << "a.txt等3个文件" << 0 << false << 0 << ""
                                       << "multi_files";
        // The definition wins over the extension key: 4 gives "1080P" although the key is "mp4".
        QTest::newRow("video by definition") << 1 << "毕业典礼.mp4" << 0 << true << 4 << "mp4"
                                             << "1080P";
        QTest::newRow("source definition") << 1 << "a.mkv" << 0 << true << 100 << ""
                                           << "yuanhua";
        // Definition 7 has no icon of its own, so the choice falls through to the extension. The
        // key is empty, and "a.b.mkv" gives "mkv", the part after the last dot.
        QTest::newRow("video of another definition") << 1 << "a.b.mkv" << 0 << true << 7 << ""
                                                     << "mkv";
        QTest::newRow("extension key first") << 1 << "报表" << 0 << false << 0 << "xlsx"
                                             << "xlsx";
        QTest::newRow("name's extension without a key") << 1 << "notes.txt" << 0 << false << 0 << ""
                                                        << "txt";
        // With neither a key nor a dot in the name the result is an empty string, not "unknown".
        QTest::newRow("no extension at all") << 1 << "README" << 0 << false << 0 << ""
                                             << "";
    }

    void name()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(int, hidden);
        QFETCH(bool, video);
        QFETCH(int, definition);
        QFETCH(QString, extensionKey);
        QFETCH(QString, icon);
        CFileNode file;
        CDirNode folder;
        // Type 0 is tried on a real folder node, types 1 and 2 on a file node. The shared setters
        // go through the base pointer, while the definition is set on the file directly and so has
        // no effect on folder rows.
        CNode *node = type == 0 ? static_cast<CNode *>(&folder) : &file;
        node->SetType(type);
        node->SetName(name);
        node->SetPrivate(hidden);
        node->SetVideo(video);
        node->SetFileExt(extensionKey);
        file.SetDefinition(definition);
        QCOMPARE(RowIcon::Name(node), icon);
    }
};

VYN_TEST_MAIN(TestRowIcon)
#include "tst_rowicon.moc"

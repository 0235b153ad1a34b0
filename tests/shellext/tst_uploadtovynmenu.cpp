/*
 * Tests, within one process, how a selection becomes the client's command line and how the
 * client's path is looked up. The selection goes through CUploadToVynMenu::Initialize, comes back
 * from SelectedPaths and is handed to UploadTask, which sorts it into arguments, unpassable paths
 * and paths beyond the length limit. The lookup tests write a value into a registry below a
 * temporary folder and read it back through MainProgram. No client is started, and the paths are
 * plain text that need not exist.
 */
#include "shellext/CUploadToVynMenu.h"
#include "shellext/UploadTask.h"
#include "testing/support/TestMain.h"

#include <QTemporaryDir>

namespace {
const QString kOption = QStringLiteral("--upload_task=");

// A path of exactly length characters.
QString PathOf(int length, QChar fill = QLatin1Char('x'))
{
    // The leading slash counts towards the length, so length must be at least 1.
    return QLatin1Char('/') + QString(length - 1, fill);
}
} // namespace

class TestUploadToVynMenu : public QObject
{
    Q_OBJECT

private slots:
    void handsOverSelection_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("unpassable");
        QTest::addColumn<QStringList>("overLength");
        const QStringList none;

        // The selection is walked from its end, and the paths are joined with "|" into a single
        // argument. The lists of rejected paths come out in the same reversed order.
        QTest::newRow("last selected first")
            << QStringList{"/d/a.txt", "/d/b.txt"} << QStringList{kOption + "/d/b.txt|/d/a.txt"}
            << none << none;
        QTest::newRow("folder as given")
            << QStringList{"/home/u/docs"} << QStringList{kOption + "/home/u/docs"} << none << none;
        QTest::newRow("blanks and Chinese")
            << QStringList{"/home/u/照片", "/home/u/新建 文件夹/a b.txt"}
            << QStringList{kOption + "/home/u/新建 文件夹/a b.txt|/home/u/照片"} << none << none;
        QTest::newRow("no paths") << none << none << none << none;
        // A name of 300 characters is longer than common file systems allow, yet it must pass:
        // only the length of the whole argument counts.
        const QString longName = QStringLiteral("/d/") + QString(300, QLatin1Char('n'));
        QTest::newRow("long name whole")
            << QStringList{longName} << QStringList{kOption + longName} << none << none;
        // A path holding "|" or a backslash is set aside by itself, and the rest still goes out.
        QTest::newRow("separator in a name")
            << QStringList{"/d/a|b.txt", "/d/c.txt", "/d/x\\y"} << QStringList{kOption + "/d/c.txt"}
            << QStringList{"/d/x\\y", "/d/a|b.txt"} << none;
        QTest::newRow("only unpassable")
            << QStringList{"/d/a|b"} << none << QStringList{"/d/a|b"} << none;

        // The limit covers the option text as well, so the paths, with their separators, get what
        // remains after it.
        const int room = UploadTask::kMaxArgumentLength - kOption.size();
        const QString fits = PathOf(room);
        QTest::newRow("exactly at the bound")
            << QStringList{fits} << QStringList{kOption + fits} << none << none;
        const QString over = PathOf(room + 1);
        QTest::newRow("one past the bound")
            << QStringList{over} << none << none << QStringList{over};
        // "/a" and "|" take three characters, so the half fills the rest.
        const QString half = PathOf(room - 3, QLatin1Char('h'));
        // "/a" is taken first as the last selected. The other path then needs a "|" and room - 2
        // characters, which makes 2 + 1 + room - 2 = room + 1, one too many.
        QTest::newRow("second path one past the bound")
            << QStringList{half + "y", "/a"} << QStringList{kOption + "/a"} << none
            << QStringList{half + "y"};
        // From the end, "/head" fits and the long path does not. "/tail" would still fit, but the
        // first overflow ends the collecting, so it is listed as over the length too.
        QTest::newRow("bound stops, later short paths stay out")
            << QStringList{"/tail", over, "/head"} << QStringList{kOption + "/head"} << none
            << QStringList{over, "/tail"};
    }

    void handsOverSelection()
    {
        QFETCH(QStringList, selection);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, unpassable);
        QFETCH(QStringList, overLength);
        CUploadToVynMenu menu;
        // The result tells only whether there was a selection: it is true even for the row whose
        // single path cannot be passed.
        QCOMPARE(menu.Initialize(selection), !selection.isEmpty());
        const UploadTask task(menu.SelectedPaths());
        QCOMPARE(task.Arguments(), arguments);
        QCOMPARE(task.Unpassable(), unpassable);
        QCOMPARE(task.OverLength(), overLength);
        // The guard is needed because first() must not be called on an empty list.
        if (!arguments.isEmpty())
            QVERIFY(arguments.first().size() <= UploadTask::kMaxArgumentLength);
    }

    void secondInitializeReplacesPaths()
    {
        CUploadToVynMenu menu;
        QVERIFY(menu.Initialize({"/a", "/b"}));
        // A selection of one empty string is refused, and the refusal also drops the paths of the
        // earlier call rather than keeping them.
        QVERIFY(!menu.Initialize({QString()}));
        QVERIFY(menu.SelectedPaths().isEmpty());
        QVERIFY(menu.Initialize({"/c"}));
        QCOMPARE(menu.SelectedPaths(), QStringList{"/c"});
    }

    void findsMainProgram_data()
    {
        // A QVariant holding an empty QString is still valid, so the "empty" row does store a
        // value, unlike "no key".
        QTest::addColumn<QVariant>("stored"); // invalid: no key at all
        QTest::addColumn<QString>("program");
        QTest::newRow("no key") << QVariant() << QString();
        QTest::newRow("empty") << QVariant(QString()) << QString();
        // A number is refused although QVariant could turn it into text.
        QTest::newRow("number") << QVariant(1) << QString();
        // The longest accepted path has 259 characters; one more gives an empty result, not a
        // shortened path.
        const QString longest = PathOf(259);
        QTest::newRow("259 characters") << QVariant(longest) << longest;
        QTest::newRow("260 characters") << QVariant(PathOf(260)) << QString();
        QTest::newRow("blanks") << QVariant(QStringLiteral("/opt/Vyn 2/Vyn"))
                                << QStringLiteral("/opt/Vyn 2/Vyn");
    }

    void findsMainProgram()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, program);
        // Each row gets a fresh root, so the "no key" row cannot see a value stored by another.
        QTemporaryDir root;
        if (stored.isValid()) {
            QVERIFY(
                Registry(Registry::CurrentUser, QStringLiteral("Software\\Vyn\\Vyn"), root.path())
                    .SetValue(QStringLiteral("Path"), stored));
        }
        QCOMPARE(CUploadToVynMenu::MainProgram(root.path()), program);
    }
};

VYN_TEST_MAIN(TestUploadToVynMenu)
#include "tst_uploadtovynmenu.moc"

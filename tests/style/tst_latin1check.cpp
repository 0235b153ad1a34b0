/*
 * Runs Latin1Check over a scratch tree holding one planted file and compares the whole fault list
 * and the file count. Each row of planted_data gives the path, the text and the faults expected,
 * and planted takes the same steps for each of them. The path matters as much as the text, since
 * build folders are to be skipped.
 */
#include "Latin1Check.h"
#include "PlantedTree.h"
#include "testing/support/TestMain.h"

#include <QTemporaryDir>

// Texts outside ASCII in QLatin1String or QLatin1Char: the planted files are
// written as UTF-8, as the tree's sources are.
class TestLatin1Check : public QObject
{
    Q_OBJECT

private slots:
    void planted_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString fault = QStringLiteral(" holds text outside ASCII; use QStringLiteral");
        QTest::newRow("a link text in product code")
            << "client/transferui/A.cpp"
            << "bool F(const QString &link)\n{\n    return link == QLatin1String(\"扩容\");\n}\n"
            << QStringList{"client/transferui/A.cpp:3: QLatin1String(\"扩容\")" + fault};
        QTest::newRow("a character in a test")
            << "tests/client/tst_a.cpp"
            << "const QString s = a + QLatin1Char('，') + b;\n"
            << QStringList{"tests/client/tst_a.cpp:1: QLatin1Char('，')" + fault};
        QTest::newRow("over two lines in test support")
            << "testing/support/A.h"
            << "return QLatin1String(\n    \"根目录\");\n"
            << QStringList{"testing/support/A.h:1: QLatin1String(\n    \"根目录\")" + fault};
        QTest::newRow("a bench, braces")
            << "bench/A.cpp"
            << "auto s = QLatin1String{\"名称\"};\n"
            << QStringList{"bench/A.cpp:1: QLatin1String{\"名称\"}" + fault};
        // The same text in QStringLiteral is no fault; that is the form the message asks for.
        QTest::newRow("ASCII passes") << "client/core/A.cpp"
                                      << "if (s == QLatin1String(\"http\") || c == "
                                         "QLatin1Char('/'))\n    F(QStringLiteral(\"扩容\"));\n"
                                      << QStringList();
        QTest::newRow("in comments")
            << "client/core/A.cpp"
            << "// QLatin1String(\"扩容\")\n/* QLatin1Char('，') */\nint a;\n"
            << QStringList();
        // The escaped quotes keep the inner call part of one literal, so no QLatin1String stands
        // in the code itself.
        QTest::newRow("inside a text") << "client/core/A.cpp"
                                       << "const char *k = \"QLatin1String(\\\"扩容\\\")\";\n"
                                       << QStringList();
        QTest::newRow("build folders are not read") << "build/gen/A.cpp"
                                                    << "auto s = QLatin1String(\"扩容\");\n"
                                                    << QStringList();
    }

    void planted()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(Plant(tree, file, text));
        Latin1Check check(tree.path());
        QCOMPARE(check.Run(), expected);
        // The count tells a skipped file from one that was read and gave no fault: 0 for build/, 1
        // otherwise.
        QCOMPARE(check.FilesChecked(), file.startsWith(QLatin1String("build/")) ? 0 : 1);
    }
};

VYN_TEST_MAIN(TestLatin1Check)
#include "tst_latin1check.moc"

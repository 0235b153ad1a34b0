#include "client/transfer/CUtility.h"
#include "testing/support/TestMain.h"

#include <QDir>

class TestCUtility : public QObject
{
    Q_OBJECT

private slots:
    void validFileName_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("valid");
        QTest::newRow("plain") << false << "report 2024.pdf"
                               << "report 2024.pdf";
        QTest::newRow("forbidden characters") << false << "a\\b/c:d*e?f\"g<h>i|j\nk\rl"
                                              << "a_b_c_d_e_f_g_h_i_j_k_l";
        QTest::newRow("parent") << false << ".."
                                << "__";
        QTest::newRow("current") << false << "."
                                 << "_";
        QTest::newRow("blanks") << false << "   "
                                << "___";
        QTest::newRow("dots and blanks") << false << " . . "
                                         << "_____";
        QTest::newRow("empty") << false << ""
                               << "_";
        QTest::newRow("climbing path") << false << "a/../../b"
                                       << "a_.._.._b";
        QTest::newRow("dots inside a name") << false << "..name.."
                                            << "..name..";
        QTest::newRow("kept as it is") << true << "../a:b"
                                       << "../a:b";
    }

    void validFileName()
    {
        QFETCH(bool, keep);
        QFETCH(QString, name);
        QFETCH(QString, valid);
        CUtility::ValidFileName(keep, &name);
        QCOMPARE(name, valid);
    }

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
        QTest::newRow("climbs out") << "/dl/"
                                    << "/dl/a/../../etc" << false;
        QTest::newRow("climbs and comes back") << "/dl/"
                                               << "/dl/a/../b" << true;
        QTest::newRow("sibling with the same start") << "/dl"
                                                     << "/dl2/a" << false;
        QTest::newRow("below the file-system root") << "/"
                                                    << "/a" << true;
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
        QCOMPARE(CUtility::IsPathInside(folder, path), inside);
    }
};

VYN_TEST_MAIN(TestCUtility)
#include "tst_cutility.moc"

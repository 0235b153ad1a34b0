/*
 * Checks the fixed tables and texts that ResourceTables offers: icon names, label colours, style
 * sheets, file types and user agents, together with the translations compiled into the program.
 * initTestCase sets up the resources and the label colours once, before the tests that read them
 * through the shared m_data. The threaded user-agent test makes its own ResourceTables instead,
 * because m_data has already been asked for its agents by then.
 */
#include "client/core/GlobalFunctions.h"
#include "client/core/ResourceTables.h"
#include "resources/VynResources.h"
#include "testing/support/TestMain.h"

#include <QSysInfo>
#include <QTranslator>

#include <atomic>
#include <thread>
#include <vector>

class TestResources : public QObject
{
    Q_OBJECT

    ResourceTables m_data;

private slots:
    void initTestCase()
    {
        InitVynResources();
        m_data.InitLabelColors();
    }

    // Folding lowers the case and maps related extensions to one icon name, so csv becomes xlsx
    // and log becomes txt. A name that belongs to no group, such as mkv or Label_Red, is only put
    // in lower case.
    void foldIconName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folded");
        QTest::newRow("upper-case extension") << "DOCX"
                                              << "docx";
        QTest::newRow("one-letter code") << "h"
                                         << "code";
        QTest::newRow("spreadsheet") << "csv"
                                     << "xlsx";
        QTest::newRow("presentation") << "pptm"
                                      << "ppt";
        QTest::newRow("text") << "log"
                              << "txt";
        QTest::newRow("tar shows as rar") << "tar"
                                          << "rar";
        QTest::newRow("image name unchanged") << "Label_Red"
                                              << "label_red";
        QTest::newRow("extension with no table") << "mkv"
                                                 << "mkv";
    }

    void foldIconName()
    {
        QFETCH(QString, name);
        QFETCH(QString, folded);
        QCOMPARE(ResourceTables::FoldIconName(name), folded);
    }

    // Four tables describe the same seven labels and have to be changed together. Label 1 leads to
    // #FF4B30, that colour back to 1 and on to label_red, and label_red back to #FF4B30.
    void labelTablesAgree()
    {
        QMap<int, QString> index;
        QMap<QString, int> list;
        m_data.GetLabelColorIndex(&index);
        m_data.GetLabelColorList(&list);
        const QMap<QString, QString> icons = m_data.GetLabelColorIcons();
        const QMap<QString, QString> colors = m_data.GetLabelIconColors();
        // QMap returns its keys sorted, so this comparison does not depend on the order in which
        // the labels were added.
        QCOMPARE(index.keys(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(index.value(1), QStringLiteral("#FF4B30"));
        QCOMPARE(icons.value("#FF4B30"), QStringLiteral("label_red"));
        for (auto it = index.cbegin(); it != index.cend(); ++it) {
            QCOMPARE(list.value(it.value()), it.key());
            // Goes from colour to icon and back. An entry lacking in either table would give an
            // empty string and fail the comparison.
            QCOMPARE(colors.value(icons.value(it.value())), it.value());
        }
    }

    void styleSheetsAndTranslationsAreCompiledIn()
    {
        QString style;
        m_data.GetVScrollBarStyle(&style);
        QVERIFY(style.contains("QScrollBar:vertical"));
        m_data.GetHScrollBarStyle(&style);
        QVERIFY(style.contains("QScrollBar:horizontal"));
        m_data.GetMenuStyle(&style);
        QVERIFY(style.contains("QMenu"));
        QTranslator translator;
        QVERIFY(translator.load(":/translations/vyn_zh_CN.qm"));
        // The translator is asked directly and need not be installed. The context has to match as
        // well as the text, since a pair it does not know gives an empty string.
        QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        // Qt's own texts, from Debian's translations.
        QTranslator qt;
        QVERIFY(qt.load(":/translations/qt_zh_CN.qm"));
        QCOMPARE(qt.translate("QFileDialog", "Open"), QStringLiteral("打开"));
    }

    // The checks compare extensions exactly, and not all in the same case: documents and audio
    // match in lower case, while images match in upper case, so SVG passes and svg does not. A
    // caller has to convert the extension to suit the check.
    void fileTypes()
    {
        QVERIFY(!m_data.IsDocumentFile(""));
        QVERIFY(m_data.IsDocumentFile("h"));
        QVERIFY(m_data.IsDocumentFile("wps"));
        QVERIFY(!m_data.IsDocumentFile("DOCX"));
        QVERIFY(!m_data.IsImageSupported("svg"));
        QVERIFY(m_data.IsImageSupported("SVG"));
        QVERIFY(!m_data.IsAudioSupported("ogg"));
        QVERIFY(m_data.IsAudioSupported("mp3"));
    }

    void userAgents()
    {
        // The kernel version comes from the machine running the test, so the expected text is put
        // together here. The words before it are fixed on whatever system this runs.
        const QString system = "Windows NT/" + QSysInfo::kernelVersion();
        QCOMPARE(GetAppVersion(), QStringLiteral("2.0.10.2"));
        QCOMPARE(m_data.GetUserAgent(), "Mozilla/5.0; " + system + "; VynDesktop/2.0.10.2");
        QCOMPARE(m_data.GetWebUserAgent(),
                 "Mozilla/5.0; " + system + "; AppleWebKit VynDesktop/2.0.10.2");
    }

    // The first ask may come from any sending thread, several at once.
    void userAgentsAskedFirstFromManyThreads()
    {
        // A new object, so that the first request for either agent really comes from the threads
        // below.
        ResourceTables tables;
        // Sized before the threads start and never resized, so each thread can write to its own
        // element without a lock.
        std::vector<QString> agents(8);
        std::vector<QString> webAgents(8);
        std::vector<std::thread> threads;
        std::atomic<bool> go{false};
        for (size_t i = 0; i < agents.size(); ++i) {
            // The index is captured by value because the loop goes on changing it while the
            // threads run.
            threads.emplace_back([&, i] {
                // The threads spin here until all of them have been created, which makes their
                // first calls likely to overlap.
                while (!go)
                    std::this_thread::yield();
                // Half of them start with the other agent.
                if (i % 2) {
                    agents[i] = tables.GetUserAgent();
                    webAgents[i] = tables.GetWebUserAgent();
                } else {
                    webAgents[i] = tables.GetWebUserAgent();
                    agents[i] = tables.GetUserAgent();
                }
            });
        }
        go = true;
        // Joining first makes the strings written by the threads complete and visible to the
        // comparisons that follow.
        for (std::thread &thread : threads)
            thread.join();
        for (size_t i = 0; i < agents.size(); ++i) {
            QCOMPARE(agents[i], m_data.GetUserAgent());
            QCOMPARE(webAgents[i], m_data.GetWebUserAgent());
        }
    }
};

VYN_TEST_MAIN(TestResources)
#include "tst_resources.moc"

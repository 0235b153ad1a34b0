/*
 * Plants small source trees in scratch folders, runs LayerCheck over them and compares the faults,
 * as text, with those a row expects. Rows about a file's contents go through FileFaults, because a
 * tree of one or two files leaves edges of the real table unused and would add table faults. The
 * table and edges tests pass the rules in and compare the unfiltered list. Expected texts are
 * compared whole and in order, so a reworded message or another order of faults fails here.
 */
#include "LayerCheck.h"
#include "PlantedTree.h"
#include "testing/support/TestMain.h"

#include <QTemporaryDir>

// Lets QTest carry a rule list as a column: addColumn and QFETCH handle values by meta-type, and
// table_data has a column of this type.
Q_DECLARE_METATYPE(QList<LayerRule>)

namespace {
// The faults of files; those of the table are left out.
QList<LayerViolation> FileFaults(const QList<LayerViolation> &violations)
{
    // A table fault has an empty file, which is how the two kinds are told apart.
    QList<LayerViolation> faults;
    for (const LayerViolation &v : violations) {
        if (!v.file.isEmpty())
            faults.append(v);
    }
    return faults;
}

// Turns faults into the strings the rows spell out. A file fault keeps its line even when that is
// 0, as in client/newthing/A.cpp:0, where the command-line program leaves the number out.
QStringList Texts(const QList<LayerViolation> &violations)
{
    QStringList texts;
    for (const LayerViolation &v : violations) {
        texts.append(v.file.isEmpty()
                         ? v.text
                         : QStringLiteral("%1:%2: %3").arg(v.file).arg(v.line).arg(v.text));
    }
    return texts;
}
} // namespace

// QTest runs a private slot as a test, and one with a _data partner once per row. CheckPlantedFile
// is kept out of the slots so that it runs only when a slot calls it.
class TestLayerCheck : public QObject
{
    Q_OBJECT

    // A tree of the row's one file gives the row's faults of files.
    void CheckPlantedFile()
    {
        // These read the current row of the calling slot, so that slot's data must have the
        // columns file, text and expected.
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QTemporaryDir tree;
        // A failed QVERIFY returns from this method alone, not from the slot, so a caller should
        // do nothing after the call that relies on it.
        QVERIFY(tree.isValid());
        QVERIFY(Plant(tree, file, text));
        QCOMPARE(Texts(FileFaults(LayerCheck(tree.path()).Run())), expected);
    }

private slots:
    // The folder of file decides which layer is including, the text holds the includes, and
    // expected names the included path as seen from the tree's root.
    void plantedInclude_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString core = QStringLiteral("client/core/A.cpp");
        const QString shell = QStringLiteral("client/shell/A.cpp");
        QTest::newRow("downward") << shell << "#include \"client/core/DataCenter.h\"\n"
                                  << QStringList();
        QTest::newRow("several layers down") << shell << "#include \"common/Logger.h\"\n"
                                             << QStringList();
        QTest::newRow("core reaches the shell")
            << core << "#include <QString>\n#include \"client/shell/ShutdownManager.h\"\n"
            << QStringList{"client/core/A.cpp:2: client/core may not include "
                           "client/shell/ShutdownManager.h"};
        QTest::newRow("core reaches login")
            << core << "#include \"client/login/LoginDialog.h\"\n"
            << QStringList{"client/core/A.cpp:1: client/core may not include "
                           "client/login/LoginDialog.h"};
        QTest::newRow("api reaches the widgets")
            << "client/api/A.cpp"
            << "#include \"client/widgets/CListView.h\"\n"
            << QStringList{"client/api/A.cpp:1: client/api may not include "
                           "client/widgets/CListView.h"};
        QTest::newRow("widgets reach the api")
            << "client/widgets/A.cpp"
            << "#include \"client/api/Requester.h\"\n"
            << QStringList{"client/widgets/A.cpp:1: client/widgets may not include "
                           "client/api/Requester.h"};
        QTest::newRow("common reaches the client")
            << "common/A.h"
            << "#include \"client/core/DataCenter.h\"\n"
            << QStringList{"common/A.h:1: common may not include client/core/DataCenter.h"};
        QTest::newRow("a companion reaches the client")
            << "player/A.cpp"
            << "#include \"common/Logger.h\"\n#include \"client/records/CNode.h\"\n"
            << QStringList{"player/A.cpp:2: player may not include client/records/CNode.h"};
        QTest::newRow("product code reaches testing")
            << shell << "#include \"testing/support/TestMain.h\"\n"
            << QStringList{"client/shell/A.cpp:1: client/shell may not include "
                           "testing/support/TestMain.h"};
        QTest::newRow("angle brackets")
            << core << "#include <client/shell/B.h>\n"
            << QStringList{"client/core/A.cpp:1: client/core may not include client/shell/B.h"};
        // The path is resolved against the including folder: client/core plus ../login/B.h gives
        // client/login/B.h, which the fault then names.
        QTest::newRow("climbing out of the folder")
            << core << "#include \"../login/B.h\"\n"
            << QStringList{"client/core/A.cpp:1: client/core may not include client/login/B.h"};
        QTest::newRow("blanks around the hash")
            << core << "  #  include \"client/shell/B.h\"\n"
            << QStringList{"client/core/A.cpp:1: client/core may not include client/shell/B.h"};
        // A bare name is read as a file of the including folder, here client/core/B.h, which
        // plantedInclude plants for every row.
        QTest::newRow("own folder by bare name") << core << "#include \"B.h\"\n" << QStringList();
        // The slash in openssl/evp.h does not make it a path of the tree.
        QTest::newRow("outside headers")
            << core << "#include <QString>\n#include <openssl/evp.h>\n#include <functional>\n"
            << QStringList();
        QTest::newRow("commented out") << core << "// #include \"client/shell/B.h\"\n"
                                       << QStringList();
        // platform/ecVyn is a layer of its own, apart from platform: common may include its
        // header, while the next row refuses it platform/Registry.h.
        QTest::newRow("the codec library's header from common")
            << "common/A.cpp"
            << "#include \"platform/ecVyn/ecVyn.h\"\n"
            << QStringList();
        QTest::newRow("the rest of platform from common")
            << "common/A.cpp"
            << "#include \"platform/Registry.h\"\n"
            << QStringList{"common/A.cpp:1: common may not include platform/Registry.h"};
        QTest::newRow("platform reaches common")
            << "platform/A.cpp"
            << "#include \"common/Logger.h\"\n"
            << QStringList{"platform/A.cpp:1: platform may not include common/Logger.h"};
        QTest::newRow("the codec library reaches common")
            << "platform/ecVyn/A.cpp"
            << "#include \"common/Clock.h\"\n"
            << QStringList{"platform/ecVyn/A.cpp:1: platform/ecVyn may not include common/Clock.h"};
        QTest::newRow("platform on its own folder") << "platform/A.cpp"
                                                    << "#include \"platform/SystemFiles.h\"\n"
                                                    << QStringList();
        QTest::newRow("common reaches its widgets")
            << "common/A.cpp"
            << "#include \"common/widgets/MyMessageBox.h\"\n"
            << QStringList{"common/A.cpp:1: common may not include common/widgets/MyMessageBox.h"};
        QTest::newRow("core reaches the shared widgets")
            << core << "#include \"common/widgets/CTipWindow.h\"\n"
            << QStringList{"client/core/A.cpp:1: client/core may not include "
                           "common/widgets/CTipWindow.h"};
        QTest::newRow("the engine reaches the platform's widgets")
            << "client/transfer/A.cpp"
            << "#include \"platform/widgets/BringToFront.h\"\n"
            << QStringList{"client/transfer/A.cpp:1: client/transfer may not include "
                           "platform/widgets/BringToFront.h"};
        QTest::newRow("the widget toolkit on the shared widgets")
            << "client/widgets/A.cpp"
            << "#include \"common/widgets/CLabelButton.h\"\n"
            << QStringList();
        QTest::newRow("test code includes anything")
            << "tests/client/core/tst_a.cpp"
            << "#include \"client/shell/B.h\"\n#include \"testing/support/TestMain.h\"\n"
            << QStringList();
        QTest::newRow("fuzz targets include anything")
            << "fuzz/a.cpp"
            << "#include \"client/shell/B.h\"\n#include \"msgclient/FrameReader.h\"\n"
            << QStringList();
        QTest::newRow("product code reaches the fuzz targets")
            << shell << "#include \"fuzz/FuzzSupport.h\"\n"
            << QStringList{"client/shell/A.cpp:1: client/shell may not include "
                           "fuzz/FuzzSupport.h"};
        QTest::newRow("an exchange built outside the api")
            << "client/login/A.cpp"
            << "#include \"client/api/Requester.h\"\n#include \"client/api/CRequestHttps.h\"\n"
            << QStringList{"client/login/A.cpp:2: client/login builds its own exchange; send "
                           "through Requester::Send"};
        QTest::newRow("the api's own exchange") << "client/api/A.cpp"
                                                << "#include \"CRequestHttps.h\"\n"
                                                << QStringList();
        QTest::newRow("a folder without a row")
            << "client/newthing/A.cpp"
            << "#include \"client/core/DataCenter.h\"\n"
            << QStringList{"client/newthing/A.cpp:0: client/newthing has no row in the layer "
                           "table"};
    }

    void plantedInclude()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(Plant(tree, file, text));
        QVERIFY(Plant(tree, QStringLiteral("client/core/B.h"), QStringLiteral("#pragma once\n")));
        LayerCheck check(tree.path());
        // The planted tree holds too few folders for the table's edges to be used.
        QCOMPARE(Texts(FileFaults(check.Run())), expected);
        // Test code is not checked at all.
        const bool testCode
            = file.startsWith(QLatin1String("tests/")) || file.startsWith(QLatin1String("fuzz/"));
        // The planted client/core/B.h is counted in each row. A file under tests/ or fuzz/ adds
        // nothing, giving 1, and any other planted file makes it 2.
        QCOMPARE(check.FilesChecked(), testCode ? 1 : 2);
    }

    // The fault is about the second argument of invokeMethod: a string there is looked up at run
    // time, so a call to a renamed method would still compile.
    void byNameCall_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString engine = QStringLiteral("client/transfer/A.cpp");
        QTest::newRow("by name in the engine")
            << engine << "void F(QObject *w)\n{\n    QMetaObject::invokeMethod(w, \"Reload\");\n}\n"
            << QStringList{"client/transfer/A.cpp:3: invokeMethod names Reload by a string; call "
                           "it through a type"};
        QTest::newRow("arguments over several lines")
            << "client/api/A.h"
            << "QMetaObject::invokeMethod(\n    Find(a, \"x,y\"),\n    \"Show\",\n    "
               "Qt::QueuedConnection);\n"
            << QStringList{"client/api/A.h:1: invokeMethod names Show by a string; call it "
                           "through a type"};
        // A lambda or a member pointer in second place is checked by the compiler, so neither this
        // row nor the next expects a fault.
        QTest::newRow("the type-checked form")
            << engine
            << "QMetaObject::invokeMethod(w, [w] { w->Reload(); }, Qt::QueuedConnection);\n"
            << QStringList();
        QTest::newRow("a member pointer")
            << engine
            << "QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);\n"
            << QStringList();
        QTest::newRow("in comments")
            << engine
            << "// QMetaObject::invokeMethod(w, \"Reload\");\n/* invokeMethod(w, \"A\") */\n"
            << QStringList();
        QTest::newRow("inside a text")
            << engine << "const char *k = \"invokeMethod(w, \\\"Reload\\\")\";\n"
            << QStringList();
        // The rule does not depend on the layer: the shell, common and a companion get the same
        // fault as the engine, and test code is let off.
        QTest::newRow("in the shell")
            << "client/shell/A.cpp"
            << "QMetaObject::invokeMethod(w, \"Reload\");\n"
            << QStringList{"client/shell/A.cpp:1: invokeMethod names Reload by a string; call it "
                           "through a type"};
        QTest::newRow("in common") << "common/A.cpp"
                                   << "QMetaObject::invokeMethod(w, \"Reload\");\n"
                                   << QStringList{"common/A.cpp:1: invokeMethod names Reload by a "
                                                  "string; call it through a type"};
        QTest::newRow("in a companion") << "player/A.cpp"
                                        << "QMetaObject::invokeMethod(w, \"Reload\");\n"
                                        << QStringList{"player/A.cpp:1: invokeMethod names Reload "
                                                       "by a string; call it through a type"};
        QTest::newRow("in test code") << "tests/A.cpp"
                                      << "QMetaObject::invokeMethod(w, \"Reload\");\n"
                                      << QStringList();
    }

    void byNameCall() { CheckPlantedFile(); }

    // Rows for names that the files page may not use. Its files are known by the start of their
    // name, FileSystemUI, so the header, FileSystemUIOperations.cpp and FileSystemUIUpload.cpp
    // share one fault text.
    void plantedCall_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString page = QStringLiteral("client/browser/FileSystemUIOperations.cpp");
        const QString fault = QStringLiteral("client/browser/FileSystemUI may not use ");
        QTest::newRow("a request from the files page")
            << page << "void F()\n{\n    Requester::GetInstance()->ExportDir(ids);\n}\n"
            << QStringList{page + ":3: " + fault + "Requester"};
        // A forward declaration is enough for a fault; no call is needed.
        QTest::newRow("the file operator from its header")
            << "client/browser/FileSystemUI.h"
            << "#pragma once\nclass FileOperator;\n"
            << QStringList{"client/browser/FileSystemUI.h:2: " + fault + "FileOperator"};
        QTest::newRow("a transfer from the upload")
            << "client/browser/FileSystemUIUpload.cpp"
            << "auto *d = TaskDirector::GetInstance();\n"
            << QStringList{"client/browser/FileSystemUIUpload.cpp:1: " + fault + "TaskDirector"};
        QTest::newRow("in comments and texts")
            << page << "// Requester::GetInstance()\nconst char *k = \"FileOperator\";\n"
            << QStringList();
        // Names are compared whole: RequesterHelpers begins with Requester but is another name.
        QTest::newRow("a longer name") << page << "RequesterHelpers::Post(url);\n" << QStringList();
        QTest::newRow("the operations owner may") << "client/browser/FilesPageOperations.cpp"
                                                  << "Requester::GetInstance()->ExportDir(ids);\n"
                                                  << QStringList();
    }

    void plantedCall() { CheckPlantedFile(); }

    // Rows for writes of an element's status by hand. Two things give a fault: an ELEMENT_STATUS_
    // constant used other than in a comparison or a case label, and a number, foreign constant or
    // computed choice assigned to the status of something known to be an element. The fault quotes
    // the constant in the first case and the assignment in the second.
    void statusWrite_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString engine = QStringLiteral("client/transfer/A.cpp");
        const QString fault
            = QStringLiteral(" sets an element status by hand; move it through TransferLifecycle");
        // The line both names a constant and assigns to an element, yet one fault is expected,
        // quoting the constant.
        QTest::newRow("a finished element in the engine")
            << engine << "if (held) {\n    element->status = ELEMENT_STATUS_FINISHED;\n}\n"
            << QStringList{engine + ":2: ELEMENT_STATUS_FINISHED" + fault};
        QTest::newRow("a number into an element's status")
            << engine << "void F(TransferElementInfo &element)\n{\n    element.status = 8;\n}\n"
            << QStringList{engine + ":3: element.status = 8" + fault};
        // Nothing in the text declares pendingElements, so the expression itself has to be enough
        // to tell that it is an element.
        QTest::newRow("an element of a list")
            << "client/core/A.cpp"
            << "pendingElements[index].status = 2;\n"
            << QStringList{"client/core/A.cpp:1: pendingElements[index].status = 2" + fault};
        QTest::newRow("a number into a declared element")
            << engine << "TransferElementInfo root;\nroot.status = 8;\n"
            << QStringList{engine + ":2: root.status = 8" + fault};
        QTest::newRow("a number through a pointer")
            << engine << "void F(TransferElementInfo *e)\n{\n    e->status = 2;\n}\n"
            << QStringList{engine + ":3: e->status = 2" + fault};
        QTest::newRow("another kind's constant")
            << engine << "element.status = TASK_STATUS_FINISHED;\n"
            << QStringList{engine + ":1: element.status = TASK_STATUS_FINISHED" + fault};
        // The quoted text runs up to the semicolon, including the choice between 2 and 8. Reading
        // src.error on the right gives no fault of its own.
        QTest::newRow("a computed value")
            << engine
            << "void F(const TransferElementInfo &src, TransferElementInfo &dst)\n"
               "{\n    dst.status = src.error ? 2 : 8;\n}\n"
            << QStringList{engine + ":3: dst.status = src.error ? 2 : 8" + fault};
        QTest::newRow("members of a task's lists")
            << engine
            << "task.pending[0].status = 3;\nfor (auto &e : task->failed)\n    e.status = 5;\n"
               "auto &first = task.finished.first();\nfirst.status = 1;\n"
            << QStringList{engine + ":1: pending[0].status = 3" + fault,
                           engine + ":3: e.status = 5" + fault,
                           engine + ":5: first.status = 1" + fault};
        QTest::newRow("a member of a declared list")
            << engine << "QList<TransferElementInfo> queue;\nqueue.last().status = 2;\n"
            << QStringList{engine + ":2: queue.last().status = 2" + fault};
        // No assignment is needed: passing the constant on or streaming it counts too, one fault
        // for each.
        QTest::newRow("a status handed on, or streamed")
            << engine << "Save(ELEMENT_STATUS_FAILED);\nout << ELEMENT_STATUS_RESET;\n"
            << QStringList{engine + ":1: ELEMENT_STATUS_FAILED" + fault,
                           engine + ":2: ELEMENT_STATUS_RESET" + fault};
        QTest::newRow("outside the client too")
            << "player/A.cpp"
            << "e.status = ELEMENT_STATUS_FAILED;\n"
            << QStringList{"player/A.cpp:1: ELEMENT_STATUS_FAILED" + fault};
        // A constant on either side of a comparison, or in a case label, only reads a status, so
        // none of the four uses is a fault.
        QTest::newRow("compared")
            << engine
            << "if (element.status == ELEMENT_STATUS_FAILED || ELEMENT_STATUS_FINISHED != s\n"
               "    || s >= ELEMENT_STATUS_RESET)\n    return;\n"
               "switch (s) {\ncase ELEMENT_STATUS_RESET:\n    break;\n}\n"
            << QStringList();
        QTest::newRow("in comments and texts") << engine
                                               << "// element.status = ELEMENT_STATUS_FINISHED;\n"
                                                  "const char *k = \"element.status = 8\";\n"
                                               << QStringList();
        // A value handed back by a call on a stored row passes, unlike a number or a choice
        // between numbers.
        QTest::newRow("a stored row read back") << "client/core/A.cpp"
                                                << "element->status = row.Int(13);\n"
                                                << QStringList();
        QTest::newRow("a task's status") << engine << "task.status = 8;\n" << QStringList();
        // Other records have a status too. A number, a string or a block constant written there is
        // no fault, because nothing marks block, info or state as an element.
        QTest::newRow("the status of a block, a reply, a row's look")
            << engine
            << "TransferBlockInfo block;\nblock.status = BLOCK_STATUS_FAILED;\n"
               "info->status = -3;\nstate->status = QStringLiteral(\"x\");\n"
            << QStringList();
        // Both right-hand sides take their value from a status already held or from
        // TransferLifecycle, so the 2 inside the call is no fault.
        QTest::newRow("copied from another record")
            << engine
            << "void F(TransferElementInfo *e, const TransferElementInfo &other)\n{\n"
               "    e->status = other.status;\n"
               "    e->status = TransferLifecycle::StatusAfter(e->status, 2);\n}\n"
            << QStringList();
        QTest::newRow("the lifecycle's own folder")
            << "client/records/A.cpp"
            << "element->status = ELEMENT_STATUS_FAILED;\nelement->status = 2;\n"
            << QStringList();
        QTest::newRow("a test plants a status") << "tests/client/transfer/A.cpp"
                                                << "element.status = ELEMENT_STATUS_FINISHED;\n"
                                                << QStringList();
    }

    void statusWrite() { CheckPlantedFile(); }

    // A member declared in the class's header is an element as well.
    void statusWriteThroughAMember()
    {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(Plant(
            tree, "client/transfer/A.h", "struct A\n{\n    TransferElementInfo m_root;\n};\n"));
        QVERIFY(Plant(tree, "client/transfer/A.cpp", "#include \"A.h\"\nm_root.status = 8;\n"));
        QCOMPARE(Texts(FileFaults(LayerCheck(tree.path()).Run())),
                 QStringList{"client/transfer/A.cpp:2: m_root.status = 8 sets an element status by "
                             "hand; move it through TransferLifecycle"});
    }

    // Rows for faults of the table itself. A rule is a folder and the folders it may include, and
    // a row may stand only on rows listed before it.
    void table_data()
    {
        QTest::addColumn<QList<LayerRule>>("rules");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the tree's own") << LayerRules() << QStringList();
        QTest::newRow("a row standing on a later one")
            << QList<LayerRule>{{"a", {"b"}}, {"b", {}}}
            << QStringList{"layer table: a stands on b, which is not a row below it"};
        // The order is right here, since common comes first; the fault is that platform stands on
        // it at all.
        QTest::newRow("platform standing on one of ours")
            << QList<LayerRule>{{"common", {}}, {"platform", {"common"}}}
            << QStringList{"layer table: platform stands on common; platform includes none of "
                           "ours"};
        // The ban reaches the folders under platform: signing is an earlier row, yet
        // platform/widgets may not stand on it.
        QTest::newRow("a platform folder standing on one of ours")
            << QList<LayerRule>{{"signing", {}},
                                {"platform", {}},
                                {"platform/widgets", {"signing"}}}
            << QStringList{"layer table: platform/widgets stands on signing; platform includes "
                           "none of ours"};
    }

    void table()
    {
        QFETCH(QList<LayerRule>, rules);
        QFETCH(QStringList, expected);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        // The tree is empty, so it gives neither file faults nor unused edges, and the list holds
        // the table's own faults. FileFaults would drop them, as they have no file.
        QCOMPARE(Texts(LayerCheck(tree.path(), rules).Run()), expected);
    }

    // Rows for edges the table allows but no include uses. Each entry of files is a path and a
    // text joined by a bar, which edges splits again.
    void edges_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        // a/A.h at the bottom; c stands on b and a; d stands on c.
        const QString includesA = QStringLiteral("c/C.cpp|#include \"a/A.h\"\n");
        const QString includesB = QStringLiteral("c/C2.cpp|#include \"b/B.h\"\n");
        // d has a rule but no file, and its unused edge to c is not held against it.
        QTest::newRow("every edge used, d not in the tree yet")
            << QStringList{includesA, includesB} << QStringList();
        QTest::newRow("an edge no include uses")
            << QStringList{includesB}
            << QStringList{"layer table: c stands on a, but none of its files includes it"};
        QTest::newRow("an include of its own folder is not a use")
            << QStringList{includesB, "c/C.cpp|#include \"c/C2.h\"\n"}
            << QStringList{"layer table: c stands on a, but none of its files includes it"};
        QTest::newRow("in a comment is not a use")
            << QStringList{includesB, "c/C.cpp|// #include \"a/A.h\"\n"}
            << QStringList{"layer table: c stands on a, but none of its files includes it"};
        // One file in d is enough for its edge to c to be asked for, though that file includes
        // only a system header.
        QTest::newRow("a folder that includes nothing of the tree")
            << QStringList{includesA, includesB, "d/D.cpp|#include <QString>\n"}
            << QStringList{"layer table: d stands on c, but none of its files includes it"};
    }

    void edges()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(Plant(tree, QStringLiteral("a/A.h"), QStringLiteral("#pragma once\n")));
        // Uses the edge from b to a in each row, so the rows need to deal only with c and d.
        QVERIFY(Plant(tree, QStringLiteral("b/B.h"), QStringLiteral("#include \"a/A.h\"\n")));
        // The path is the part before the first bar; the rest is the text, later bars included.
        for (const QString &file : files)
            QVERIFY(Plant(tree, file.section('|', 0, 0), file.section('|', 1)));
        // Listed bottom up, as the table must be: each folder names only folders before it.
        const QList<LayerRule> rules{{"a", {}}, {"b", {"a"}}, {"c", {"b", "a"}}, {"d", {"c"}}};
        QCOMPARE(Texts(LayerCheck(tree.path(), rules).Run()), expected);
    }
};

VYN_TEST_MAIN(TestLayerCheck)
#include "tst_layercheck.moc"

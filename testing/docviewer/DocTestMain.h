#pragma once

#include "common/LogOutput.h"
#include "docviewer/EngineSetup.h"
#include "testing/support/TestHome.h"

#include <QApplication>
#include <QtTest>

// Like VYN_TEST_MAIN, for tests that run the web engine: it shares its GL
// contexts, draws in software offscreen, and runs without a sandbox as root.
#define VYN_DOC_TEST_MAIN(TestClass) \
    int main(int argc, char **argv) \
    { \
        TestHome::Isolate(); \
        /* Tests read the log's lines from Qt's output. */ \
        LogOutput::ShowForTest(true); \
        QCoreApplication::setOrganizationName(QStringLiteral("Vyn")); \
        QCoreApplication::setApplicationName(QStringLiteral("VynDocViewer")); \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        qputenv("QT_QUICK_BACKEND", "software"); \
        docviewer::ApplyEngineFlags(); \
        QApplication app(argc, argv); \
        TestClass test; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&test, argc, argv); \
    }

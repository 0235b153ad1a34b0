#pragma once

#include "TestHome.h"
#include "common/LogOutput.h"

#include <QApplication>
#include <QtTest>

// Like QTEST_MAIN, with the application named as the client and a private home.
#define VYN_TEST_MAIN(TestClass) \
    int main(int argc, char **argv) \
    { \
        TestHome::Isolate(); \
        /* Tests read the log's lines from Qt's output. */ \
        LogOutput::ShowForTest(true); \
        QCoreApplication::setOrganizationName(QStringLiteral("Vyn")); \
        QCoreApplication::setApplicationName(QStringLiteral("Vyn")); \
        QApplication app(argc, argv); \
        TestClass test; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&test, argc, argv); \
    }

#pragma once

#include "PrivateScreen.h"
#include "TestHome.h"

#include <QApplication>
#include <QtTest>

#include <cstdio>

// Like VYN_TEST_MAIN for a test on an X server of its own whose screen has
// the given size: the server comes up before the application, which uses it.
#define VYN_PRIVATE_SCREEN_TEST_MAIN(TestClass, screenSize) \
    int main(int argc, char **argv) \
    { \
        PrivateScreen screen; \
        QString error; \
        if (!screen.Start(screenSize, &error)) { \
            std::fprintf(stderr, "%s: %s\n", argv[0], qPrintable(error)); \
            return 1; \
        } \
        qputenv("QT_QPA_PLATFORM", "xcb"); \
        TestHome::Isolate(); \
        QCoreApplication::setOrganizationName(QStringLiteral("Vyn")); \
        QCoreApplication::setApplicationName(QStringLiteral("Vyn")); \
        QApplication app(argc, argv); \
        TestClass test; \
        return QTest::qExec(&test, argc, argv); \
    }

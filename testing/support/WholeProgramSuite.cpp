/*
 * Checks the display, then the runtime folder, then starts the service if one is given, and stops
 * at the first of these that fails.
 */
#include "WholeProgramSuite.h"

#include "DemoService.h"
#include "X11Desktop.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace WholeProgramSuite {
bool Start(const QTemporaryDir &runtime,
           DemoService *service,
           const QString &serviceProgram,
           const QStringList &extra)
{
    if (!X11Desktop::Available()) {
        // QSKIP and QVERIFY would return without a value, so the functions behind them are called
        // directly and the caller gets a bool to act on.
        QTest::qSkip(
            "needs a display and xdotool (scripts/install-deps installs it)", __FILE__, __LINE__);
        return false;
    }
    if (!QTest::qVerify(runtime.isValid(), "runtime.isValid()", "", __FILE__, __LINE__))
        return false;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!service)
        return true;
    return QTest::qVerify(service->Start(serviceProgram, runtime.path(), extra),
                          "service->Start(serviceProgram, runtime.path(), extra)",
                          "the demo service did not start",
                          __FILE__,
                          __LINE__);
}
} // namespace WholeProgramSuite

/*
 * Brings up the service in the client's runtime folder, then signs in; a failure seen in cleanup
 * sets m_stepFailed, which init reads before the next step, so one flag carries the stop across
 * test functions.
 */
#include "DemoWalkTest.h"

#include "testing/support/WholeProgramSuite.h"

#include <QTest>

void DemoWalkTest::initTestCase()
{
    WholeProgramSuite::Start(m_client.Runtime(), &m_service, QStringLiteral(FAKE_SERVICE_PROGRAM));
}

void DemoWalkTest::init()
{
    if (m_stepFailed)
        QSKIP("an earlier step of the walk failed");
}

void DemoWalkTest::cleanup()
{
    if (QTest::currentTestFailed()) {
        m_stepFailed = true;
        qInfo().noquote() << m_client.LastOutput();
    }
}

void DemoWalkTest::signInThroughTheLoginWindow()
{
    const QString failure = m_client.SignIn(QStringLiteral(VYN_PROGRAM), m_remember);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_main = m_client.Main();
}

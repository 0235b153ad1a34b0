#include "DemoWalkClient.h"

#include "LoginWindowDriver.h"
#include "testing/support/X11Desktop.h"

#include <QFile>
#include <QTest>

using namespace X11Desktop;

namespace {
// The folder icon's yellow: the drive's rows have been painted.
const QColor kFolderYellow(0xFF, 0xD0, 0x5C);
} // namespace

const QRect DemoWalkClient::kFilesPage(237, 61, 843, 695);

DemoWalkClient::~DemoWalkClient()
{
    if (m_vyn.state() != QProcess::NotRunning) {
        m_vyn.kill();
        m_vyn.waitForFinished(5000);
    }
}

QString DemoWalkClient::StartService(const QString &serviceProgram)
{
    if (!m_runtime.isValid())
        return QStringLiteral("no runtime folder");
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!m_service.Start(serviceProgram, m_runtime.path()))
        return QStringLiteral("the demo service did not start");
    return QString();
}

QString DemoWalkClient::SignIn(const QString &clientProgram)
{
    m_vyn.setProcessEnvironment(m_service.ClientEnvironment(m_runtime.path()));
    m_vyn.setProcessChannelMode(QProcess::MergedChannels);
    // Level 1 logs the folder view's loads, which the walks wait for.
    m_vyn.start(clientProgram, {"--h=0", "--l=1"});
    if (!m_vyn.waitForStarted())
        return QStringLiteral("the client did not start");
    const WId login = WaitForWindow(QStringLiteral("^登录$"), kWaitMs);
    if (login == 0)
        return QStringLiteral("the login window did not appear");
    if (!QTest::qWaitFor([&] { return LoginWindowDriver::QrCodeShows(login); }, kWaitMs))
        return QStringLiteral("the login window's QR code did not come");
    const QString failure = LoginWindowDriver::SignIn(login, "10001", "demo123");
    if (!failure.isEmpty())
        return failure;
    m_main = WaitForWindow(QStringLiteral("^Vyn$"), kWaitMs);
    if (m_main == 0)
        return QStringLiteral("no main window");
    if (!QTest::qWaitFor([&] { return Logged(QStringLiteral("fill data : 0 0")) > 0; }, kWaitMs))
        return QStringLiteral("the drive's top folder was not filled");
    if (!QTest::qWaitFor(
            [&] {
                return HasColour(Grab(m_main), {280, 200, 30, 30}, kFolderYellow, 30);
            },
            kWaitMs)) {
        return QStringLiteral("the drive's folders were not painted");
    }
    return QString();
}

int DemoWalkClient::Logged(const QString &text)
{
    m_output += m_vyn.readAll();
    return m_output.count(text.toUtf8());
}

QString DemoWalkClient::LastOutput() const
{
    return QString::fromUtf8(m_output.right(4000));
}

QList<DemoService::Entry> DemoWalkClient::Listed(const QString &folderId)
{
    QList<DemoService::Entry> entries;
    return m_service.Entries(folderId, &entries) ? entries : QList<DemoService::Entry>();
}

QPoint DemoWalkClient::Row(int index)
{
    return QPoint(450, kRowTop + index * kRowHeight);
}

int DemoWalkClient::IndexOf(const QList<DemoService::Entry> &entries, const QString &id)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).id == id)
            return i;
    }
    return -1;
}

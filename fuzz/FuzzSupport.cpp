/*
 * Prepares the process for a target and cuts its input into pieces. Start comes before any code
 * that reads the folder variables or needs an application object. Input only moves forward and
 * does not own the bytes, so they must outlive it.
 */
#include "FuzzSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>

namespace FuzzSupport {

namespace {
void Drop(QtMsgType, const QMessageLogContext &, const QString &) {}

QTemporaryDir &PrivateFolder()
{
    // Made on first use and removed with its contents at normal exit.
    static QTemporaryDir folder;
    return folder;
}
} // namespace

void Start(bool widgets)
{
    // Later calls change nothing, even with another value for widgets.
    if (QCoreApplication::instance())
        return;
    const QByteArray home = PrivateFolder().path().toLocal8Bit();
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_CACHE_HOME", home + "/cache");
    qputenv("XDG_RUNTIME_DIR", home);
    qputenv("TMPDIR", home);
    // Qt picks its platform when the application object is built, so this has to be set before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Drop);
    // The application object keeps references to argc and argv for as long as it lives, so they
    // must not be locals of this call.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (widgets)
        new QApplication(argc, argv);
    else
        new QCoreApplication(argc, argv);
}

QString Home()
{
    return PrivateFolder().path();
}

Input::Input(const uint8_t *data, size_t size)
    : m_data(data)
    , m_left(size)
{}

quint8 Input::Byte()
{
    if (m_left == 0)
        return 0;
    --m_left;
    return *m_data++;
}

QByteArray Input::Take(int length)
{
    // A negative length counts as 0, and asking for 10 with 4 left gives 4.
    const size_t taken = std::min(m_left, size_t(std::max(length, 0)));
    const QByteArray bytes(reinterpret_cast<const char *>(m_data), int(taken));
    m_data += taken;
    m_left -= taken;
    return bytes;
}

QByteArray Input::Rest()
{
    // The cap keeps the length within an int.
    return Take(int(std::min<size_t>(m_left, 1 << 30)));
}

} // namespace FuzzSupport

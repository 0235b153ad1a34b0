/*
 * Turns a selection of files into a detached start of the client program. Initialize stores the
 * non-empty paths in reverse; InvokeCommand then looks up the program in the registry, lets
 * UploadTask pack the paths into one argument, warns about those left out and starts the process.
 * Without stored paths the client is started with no argument.
 */
#include "CUploadToVynMenu.h"

#include "UploadTask.h"
#include "common/Logger.h"

#include <QDebug>
#include <QProcess>

namespace {
const QString kClientKey = QStringLiteral("Software\\Vyn\\Vyn");
const QString kPathValue = QStringLiteral("Path");
// Windows' MAX_PATH without the terminator: the value's buffer holds no more.
constexpr int kMaxProgramLength = 259;

void ReportLeftOut(const QStringList &paths, const QString &reason)
{
    for (const QString &path : paths)
        qWarning().noquote() << "left out," << reason + QLatin1Char(':') << path;
}
} // namespace

QString CUploadToVynMenu::MenuText()
{
    return QStringLiteral("上传到Vyn");
}

QString CUploadToVynMenu::MainProgram(const QString &registryRoot)
{
    const QVariant value
        = Registry(Registry::CurrentUser, kClientKey, registryRoot).GetValue(kPathValue);
    // The type is checked because toString() would also turn a number into text. A value of 259
    // characters passes; one of 260 counts as missing.
    if (value.userType() != QMetaType::QString || value.toString().size() > kMaxProgramLength)
        return {};
    return value.toString();
}

bool CUploadToVynMenu::Initialize(const QStringList &selection)
{
    // Lets one object take a new selection without keeping the old paths.
    m_paths.clear();
    // A selection a, b, c is stored as c, b, a. UploadTask keeps a prefix of this list, so at the
    // length bound it is the first items of the selection that are left out.
    for (auto it = selection.crbegin(); it != selection.crend(); ++it) {
        if (!it->isEmpty())
            m_paths.append(*it);
    }
    return !m_paths.isEmpty();
}

CUploadToVynMenu::Outcome CUploadToVynMenu::InvokeCommand(const QString &registryRoot) const
{
    const QString program = MainProgram(registryRoot);
    if (program.isEmpty()) {
        qWarning().noquote() << "no" << kPathValue << "under HKEY_CURRENT_USER\\" + kClientKey
                             << "- nothing started";
        return Outcome::NotInstalled;
    }
    const UploadTask task(m_paths);
    ReportLeftOut(task.Unpassable(), QStringLiteral("the client would read another path"));
    ReportLeftOut(task.OverLength(),
                  QStringLiteral("the argument would pass %1 characters")
                      .arg(UploadTask::kMaxArgumentLength));
    // The program is an argument of its own, never part of a command line, so
    // blanks in either cannot start something else.
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "startDetached: %s %s",
                                 program.toLocal8Bit().constData(),
                                 task.Arguments().join(QString()).toLocal8Bit().constData());
    if (!QProcess::startDetached(program, task.Arguments())) {
        qWarning().noquote() << "could not start" << program;
        return Outcome::StartFailed;
    }
    // Paths left out do not prevent the start; they only change the outcome.
    const bool complete = task.Unpassable().isEmpty() && task.OverLength().isEmpty();
    return complete ? Outcome::Started : Outcome::StartedWithout;
}

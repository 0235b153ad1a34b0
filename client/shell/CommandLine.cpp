/*
 * Applies start switches to the settings and tells the caller whether "--exit" was among them.
 */
#include "CommandLine.h"

#include "client/core/SettingManager.h"

namespace {
// A switch is exactly "--x=" and one character; a non-digit reads as 0.
bool SwitchValue(const QString &arg, const char *name, int *value)
{
    // "--e=1" has five characters and matches; "--e=10" has six and is ignored.
    if (arg.size() != 5 || !arg.startsWith(QLatin1String(name)))
        return false;
    *value = arg.right(1).toInt();
    return true;
}
} // namespace

bool ParseCommandLine(const QStringList &args, SettingManager *settings)
{
    for (const QString &arg : args) {
        // Switches before this one have already been applied; those after it are not read.
        if (arg == QLatin1String("--exit"))
            return true;
        int value = 0;
        if (SwitchValue(arg, "--e=", &value))
            settings->SetEnvironment(value);
        else if (SwitchValue(arg, "--h=", &value))
            settings->SetUseHttps(value != 0);
        else if (SwitchValue(arg, "--n=", &value))
            settings->SetEncodeRequests(value != 0);
        else if (SwitchValue(arg, "--l=", &value))
            settings->SetLogLevel(value);
    }
    return false;
}

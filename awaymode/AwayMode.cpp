/*
 * Turns one command-line argument into a machine-wide registry value: Run has ParseArgument
 * extract the flag, then writes it under kPowerKey. A missing or unrelated argument ends in exit
 * code 0 with nothing written; only a refused write returns 1.
 */
#include "AwayMode.h"

#include "platform/Registry.h"

#include <cstdio>

namespace {
const QByteArray kPrefix = QByteArrayLiteral("enableAwayMode=");
// The literal control set, not the CurrentControlSet alias.
const QString kPowerKey = QStringLiteral("SYSTEM\\ControlSet001\\Control\\Session Manager\\Power");
const QString kValueName = QStringLiteral("AwaymodeEnabled");
} // namespace

int AwayMode::Run(int argc, char **argv)
{
    int flag = 0;
    if (argc < 2 || !ParseArgument(QByteArray(argv[1]), &flag))
        return 0;
    Registry key(Registry::LocalMachine, kPowerKey);
    if (key.SetValue(kValueName, flag))
        return 0;
    // Staying silent here would pass a refused write off as success.
    std::fprintf(stderr,
                 "SetAwayMode: cannot write %s under %s\n",
                 kValueName.toUtf8().constData(),
                 key.KeyName().toUtf8().constData());
    return 1;
}

bool AwayMode::ParseArgument(const QByteArray &argument, int *flag)
{
    if (argument.size() < kPrefix.size())
        return false;
    // The prefix may stand anywhere: "--enableAwayMode=1" gives 1, but "enableAwayMode=10" gives
    // 0, because the whole rest must equal "1".
    const int at = argument.indexOf(kPrefix);
    if (at < 0)
        return false;
    *flag = argument.mid(at + kPrefix.size()) == "1" ? 1 : 0;
    return true;
}

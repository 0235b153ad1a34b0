/*
 * Writes one text value to the registry from the command line. main checks the argument count and
 * the "set" word, SplitKey parts the full key name into a hive and the path below it, and Registry
 * does the write. The exit code is 2 for a bad command line, 1 for a failed write and 0 for
 * success.
 */
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
bool SplitKey(const QString &fullName, Registry::Hive *hive, QString *keyPath)
{
    // A name without a backslash gives -1 here, and left(-1) then returns the whole name.
    // "HKEY_CURRENT_USER" alone so passes the hive test and is turned down only by the last line.
    const int slash = fullName.indexOf(QLatin1Char('\\'));
    const QString hiveName = fullName.left(slash);
    if (hiveName == QLatin1String("HKEY_CURRENT_USER"))
        *hive = Registry::CurrentUser;
    else if (hiveName == QLatin1String("HKEY_LOCAL_MACHINE"))
        *hive = Registry::LocalMachine;
    else
        return false;
    *keyPath = fullName.mid(slash + 1);
    return slash > 0;
}
} // namespace

// vyn-reg set KEY NAME TEXT, KEY as in "HKEY_CURRENT_USER\Software\Vyn\Vyn":
// what an installer runs to leave a text value for the programs.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    Registry::Hive hive = Registry::CurrentUser;
    QString keyPath;
    if (args.size() != 4 || args.at(0) != QLatin1String("set")
        || !SplitKey(args.at(1), &hive, &keyPath)) {
        err << "usage: vyn-reg set HKEY_CURRENT_USER\\KEY NAME TEXT\n";
        return 2;
    }
    Registry key(hive, keyPath);
    if (!key.SetValue(args.at(2), args.at(3))) {
        err << "vyn-reg: could not set " << args.at(2) << " under " << key.KeyName() << '\n';
        return 1;
    }
    return 0;
}

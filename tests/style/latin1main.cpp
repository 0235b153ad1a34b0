#include "Latin1Check.h"

#include <QCoreApplication>
#include <QTextStream>

// vyn-latin1check <source tree>: fails when a QLatin1String or QLatin1Char
// anywhere in the tree holds text outside ASCII.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() != 2) {
        out << "usage: vyn-latin1check <source tree>\n";
        return 2;
    }
    Latin1Check check(args.at(1));
    const QStringList faults = check.Run();
    for (const QString &fault : faults)
        out << fault << '\n';
    out << check.FilesChecked() << " files checked, " << faults.size() << " faults\n";
    return faults.isEmpty() ? 0 : 1;
}

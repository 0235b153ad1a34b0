#include "LayerCheck.h"

#include <QCoreApplication>
#include <QTextStream>

// vyn-layercheck <source tree>: fails when product code includes a layer
// above its own, or when the table declares an edge no include uses (the
// table is in LayerRules.cpp), and on the other faults LayerCheck names.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() != 2) {
        out << "usage: vyn-layercheck <source tree>\n";
        return 2;
    }
    LayerCheck check(args.at(1));
    const QList<LayerViolation> violations = check.Run();
    for (const LayerViolation &v : violations) {
        if (v.file.isEmpty())
            out << v.text << '\n';
        else if (v.line == 0)
            out << v.file << ": " << v.text << '\n';
        else
            out << v.file << ':' << v.line << ": " << v.text << '\n';
    }
    out << check.FilesChecked() << " files checked, " << violations.size() << " faults\n";
    return violations.isEmpty() ? 0 : 1;
}

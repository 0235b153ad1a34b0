/*
 * Asks readelf for an ELF file's dynamic section and picks out the libraries it needs; a second
 * step filters such a list for Qt's GUI ones. Failure shows as an empty list with *error set;
 * success leaves *error untouched.
 */
#include "NeededLibraries.h"

#include <QProcess>
#include <QRegularExpression>

QStringList NeededLibraries::Read(const QString &elf, QString *error)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), elf});
    // Waits without limit. The wait also fails if readelf cannot start, and the exit code means
    // something only after a normal exit.
    if (!readelf.waitForFinished(-1) || readelf.exitStatus() != QProcess::NormalExit
        || readelf.exitCode() != 0) {
        *error = QStringLiteral("readelf -d %1 failed: %2")
                     .arg(elf, QString::fromLocal8Bit(readelf.readAllStandardError()));
        return {};
    }
    // " 0x0000000000000001 (NEEDED)  Shared library: [libQt5Core.so.5]"
    static const QRegularExpression line(
        QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
    QStringList needed;
    auto it = line.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput()));
    while (it.hasNext())
        needed.append(it.next().captured(1));
    if (needed.isEmpty())
        *error = QStringLiteral("%1 names no needed library").arg(elf);
    return needed;
}

QStringList NeededLibraries::GuiLibraries(const QStringList &needed)
{
    // The \.so ending makes the name exact: libQt5Gui.so.5 matches, libQt5Core.so.5 does not.
    static const QRegularExpression gui(QStringLiteral(R"(^libQt5(Gui|Widgets)\.so)"));
    QStringList found;
    for (const QString &library : needed) {
        if (gui.match(library).hasMatch())
            found.append(library);
    }
    return found;
}

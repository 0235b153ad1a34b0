/*
 * Searches four DMI text files for two marker words and stops at the first match.
 */
#include "VirtualMachine.h"

#include "SystemFiles.h"

#include <QString>
#include <QStringList>

bool VirtualMachine::Detect()
{
    static const QStringList kFiles{QStringLiteral("sys_vendor"),
                                    QStringLiteral("product_name"),
                                    QStringLiteral("board_vendor"),
                                    QStringLiteral("board_name")};
    for (const QString &file : kFiles) {
        const QString text
            = QString::fromUtf8(SystemFiles::Read(QStringLiteral("/sys/class/dmi/id/") + file));
        // "VMware, Inc." and "VirtualBox" both match. A file that cannot be read gives empty text,
        // which matches neither word, so without readable files the answer is false.
        if (text.contains(QLatin1String("VMware"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("Virtual"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

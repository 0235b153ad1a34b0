#include "HashedFile.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <fcntl.h>

QString HashedFile::Hash(const QString &path)
{
    const QFileInfo info(path);
    m_name = info.fileName();
    m_folder = HeldFolder::OpenRoot(info.path());
    if (!m_folder.Open(m_name, O_RDONLY, &m_file))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&m_file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

bool HashedFile::IsAt(const HeldFolder &folder, const QString &name) const
{
    return m_file.isOpen() && folder.Holds(name, m_file.handle());
}

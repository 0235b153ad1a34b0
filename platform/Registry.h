#pragma once

#include <QString>
#include <QVariant>

// Stand-in for the Windows registry. Each key is an INI file under a root
// folder with one folder per hive, so programs that share a key see each
// other's values. Values keep their registry type: an int is a DWORD and reads
// back as an int, a string reads back as a string. Unlike on Windows, key and
// value names are case-sensitive.
class Registry
{
public:
    enum Hive { CurrentUser, LocalMachine };

    // $VYN_REGISTRY_ROOT when set, else a folder in the user's configuration folder.
    static QString DefaultRoot();

    // keyPath is backslash-separated below the hive, as in "Software\Vyn\Vyn".
    Registry(Hive hive, const QString &keyPath, const QString &root = DefaultRoot());

    // False for a key path that is empty, malformed or could reach outside the root.
    bool IsValid() const { return !m_fileName.isEmpty(); }
    QString FileName() const { return m_fileName; }
    // The key's full name, as in "HKEY_CURRENT_USER\Software\Vyn\Vyn".
    QString KeyName() const { return m_keyName; }

    // An invalid QVariant when the key or the value is missing or unreadable.
    QVariant GetValue(const QString &name) const;
    // Takes an int (stored as a DWORD) or a string. False when the value is
    // refused or does not read back from the disk; a key file that does not
    // parse is left untouched and refused.
    bool SetValue(const QString &name, const QVariant &value);

private:
    static QString FileNameFor(const QString &root, const QString &hive, const QString &keyPath);

    QString m_keyName;
    QString m_fileName;
};

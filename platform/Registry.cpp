#include "Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const char kRootVariable[] = "VYN_REGISTRY_ROOT";
const QString kDwordTag = QStringLiteral("dword:");
const QString kStringTag = QStringLiteral("sz:");
const QString kKeySuffix = QStringLiteral(".ini");

QString HiveName(Registry::Hive hive)
{
    return hive == Registry::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                          : QStringLiteral("HKEY_CURRENT_USER");
}

// A component becomes a file or folder name, so it must not climb, nest or be
// mistaken for another key's file.
bool IsSafeComponent(const QString &component)
{
    return !component.isEmpty() && component != QLatin1String(".")
           && component != QLatin1String("..") && !component.contains(QLatin1Char('/'))
           && !component.contains(QChar()) && !component.endsWith(kKeySuffix);
}

// QSettings reads both slashes as group separators.
bool IsSafeValueName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QChar());
}

// The type travels with the value, since INI text alone cannot tell 1 from "1".
QString Encode(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
        return kDwordTag
               + QStringLiteral("%1").arg(
                   static_cast<quint32>(value.toInt()), 8, 16, QLatin1Char('0'));
    case QMetaType::QString:
        return kStringTag + value.toString();
    default:
        return {};
    }
}

QVariant Decode(const QString &text)
{
    if (text.startsWith(kStringTag))
        return text.mid(kStringTag.size());
    if (!text.startsWith(kDwordTag))
        return {};
    const QString digits = text.mid(kDwordTag.size());
    bool ok = false;
    const quint32 dword = digits.toUInt(&ok, 16);
    if (!ok || digits.size() > 8)
        return {};
    return static_cast<int>(dword);
}
} // namespace

QString Registry::DefaultRoot()
{
    const QString root = qEnvironmentVariable(kRootVariable);
    if (!root.isEmpty())
        return root;
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)
           + QStringLiteral("/Vyn/registry");
}

Registry::Registry(Hive hive, const QString &keyPath, const QString &root)
    : m_keyName(HiveName(hive) + QLatin1Char('\\') + keyPath)
    , m_fileName(FileNameFor(root, HiveName(hive), keyPath))
{}

QString Registry::FileNameFor(const QString &root, const QString &hive, const QString &keyPath)
{
    const QStringList components = keyPath.split(QLatin1Char('\\'));
    for (const QString &component : components) {
        if (!IsSafeComponent(component))
            return {};
    }
    return QDir(root).filePath(hive + QLatin1Char('/') + components.join(QLatin1Char('/'))
                               + kKeySuffix);
}

QVariant Registry::GetValue(const QString &name) const
{
    if (!IsValid() || !IsSafeValueName(name) || !QFileInfo(m_fileName).isFile())
        return {};
    QSettings settings(m_fileName, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return Decode(settings.value(name).toString());
}

bool Registry::SetValue(const QString &name, const QVariant &value)
{
    const QString text = Encode(value);
    if (!IsValid() || !IsSafeValueName(name) || text.isNull())
        return false;
    if (!QDir().mkpath(QFileInfo(m_fileName).absolutePath()))
        return false;
    {
        QSettings settings(m_fileName, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        // QSettings would rewrite a key file it cannot parse without the
        // lines it could not read: such a file is left as it is.
        if (settings.status() != QSettings::NoError)
            return false;
        settings.setValue(name, text);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    // The value as it now stands in the file decides, not the write's status.
    QSettings written(m_fileName, QSettings::IniFormat);
    written.setIniCodec("UTF-8");
    return written.status() == QSettings::NoError && written.value(name).toString() == text;
}

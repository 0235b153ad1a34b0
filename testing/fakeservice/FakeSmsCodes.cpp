/*
 * Keeps one pending code per key under a mutex, from Send until a matching Take spends it.
 */
#include "FakeSmsCodes.h"

#include <QRandomGenerator>

void FakeSmsCodes::SetFixed(const QString &code)
{
    QMutexLocker lock(&m_mutex);
    m_fixed = code;
}

QString FakeSmsCodes::Send(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    QString code = m_fixed;
    if (code.isEmpty()) {
        // Zeros pad the number to six digits, so 42 becomes "000042".
        code = QStringLiteral("%1").arg(
            QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    }
    m_codes.insert(key, code);
    ++m_sent;
    return code;
}

QString FakeSmsCodes::Pending(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_codes.value(key);
}

// A wrong or empty code leaves the pending one in place for another try.
bool FakeSmsCodes::Take(const QString &key, const QString &code)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_codes.find(key);
    if (it == m_codes.end() || code.isEmpty() || it.value() != code)
        return false;
    m_codes.erase(it);
    return true;
}

int FakeSmsCodes::Sent() const
{
    QMutexLocker lock(&m_mutex);
    return m_sent;
}

/*
 * Splits a failure text once on construction and answers each question from the pieces.
 */
#include "TransferFailure.h"

// "Blocked@@@a=1" gives the parts "Blocked" and "a=1". Empty parts are dropped, so "@@@a=1" has a
// single part and counts as plain text.
TransferFailure::TransferFailure(const QString &text)
    : m_text(text)
    , m_parts(text.split(QStringLiteral("@@@"), Qt::SkipEmptyParts))
{}

QString TransferFailure::RowText() const
{
    return m_parts.size() < 2 ? m_text : m_parts.at(0);
}

QString TransferFailure::StateText() const
{
    return m_parts.isEmpty() ? QString() : m_parts.at(0);
}

QString TransferFailure::AppealData() const
{
    return m_parts.size() < 2 ? QString() : m_parts.at(1);
}

QString TransferFailure::AppealId() const
{
    const QStringList parts = m_text.split(QStringLiteral("want_appeal_ids="), Qt::SkipEmptyParts);
    return parts.size() < 2 ? QString() : parts.at(1);
}

#pragma once

#include <QString>
#include <QStringList>

// The failure text of a transfer element: a plain text, or a state text and
// the appeal data joined by "@@@" for an item the service blocked.
class TransferFailure
{
public:
    explicit TransferFailure(const QString &text);

    // What the row shows: the state text of a blocked item, else the text as it is.
    QString RowText() const;
    // The first part, as the exported list writes it; empty without one.
    QString StateText() const;
    // The data after "@@@" that the appeal page takes; empty when not blocked.
    QString AppealData() const;
    // The number after "want_appeal_ids=" of a blocked upload; empty otherwise.
    QString AppealId() const;

private:
    QString m_text;
    QStringList m_parts;
};

#pragma once

#include "common/widgets/CBaseDialog.h"

#include <QStringList>

class QTextEdit;

// Edits the upload name filter as plain text, one entry per line.
class EditUploadFilterDlg : public CBaseDialog
{
    Q_OBJECT
public:
    explicit EditUploadFilterDlg(QWidget *parent);

    // The lines without empty ones, each trimmed; a line of blanks stays as
    // an empty entry.
    QStringList GetFilterList() const;
    QTextEdit *TextEdit() const { return m_text; }

public slots:
    void on_ok_clicked();
    void on_cancel_clicked();

private:
    void BuildForm();

    QTextEdit *m_text = nullptr;
};

#pragma once

#include "common/widgets/CBaseDialog.h"

class QLabel;
class QPushButton;
class QTextEdit;

// The user share agreement, fetched from the service's web host, which the
// user accepts before sharing for the first time.
class ShareProtocolDlg : public CBaseDialog
{
    Q_OBJECT
public:
    // *errorText is set when the agreement could not be fetched; the caller
    // then shows it instead of the dialog.
    ShareProtocolDlg(QWidget *parent, QString *errorText);

    void GetShareProtocol(QString *errorText);
    // 10 pixels between the lines, as both share notices show their text.
    static void AddLineSpacing(QTextEdit *text);

    QTextEdit *GetText() const { return m_protocol; }

public slots:
    void on_confirm_clicked();
    void on_cancel_clicked();

private:
    void BuildForm();

    QTextEdit *m_protocol = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};

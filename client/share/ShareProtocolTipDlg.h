#pragma once

#include "common/widgets/CBaseDialog.h"

class QLabel;
class QPushButton;
class QTextEdit;

// The notice before the first share: every share is examined by machine.
class ShareProtocolTipDlg : public CBaseDialog
{
    Q_OBJECT
public:
    explicit ShareProtocolTipDlg(QWidget *parent);

    QTextEdit *GetText() const { return m_tip; }

public slots:
    void on_confirm_clicked();

private:
    QLabel *m_icon = nullptr;
    QTextEdit *m_tip = nullptr;
    QPushButton *m_confirm = nullptr;
};

#pragma once

#include "common/widgets/CBaseDialog.h"

class CLabelButton;
class QLabel;
class QLineEdit;

// Asks for a new access code of four ASCII letters or digits, for one share or
// (batch mode) for every selected share. The caller sends the code to the
// service once the dialog was accepted.
class CVisitCodeWnd : public CBaseDialog
{
    Q_OBJECT
public:
    CVisitCodeWnd(QWidget *parent, QString currentCode);

    void SetBatchMode();
    QString GetNewCode() const;

    void OnReturnPressed() override;

    QLineEdit *GetNewCodeEdit() const { return m_newCode; }
    QLabel *GetTip() const { return m_tip; }
    QLabel *GetWarning() const { return m_warning; }

public slots:
    void onConfirmBtnClick();
    void onCancelBtnClick();
    void on_newlineEdit_textChanged(const QString &text);

private:
    void BuildForm(const QString &currentCode);
    void BuildButtons();

    QLineEdit *m_newCode = nullptr;
    QLabel *m_tip = nullptr;
    QLabel *m_warning = nullptr;
    CLabelButton *m_ok = nullptr;
    CLabelButton *m_cancel = nullptr;
};

#pragma once

#include "common/widgets/CBaseDialog.h"

struct SafeVerifyForm;

// Asks for the account's six-digit security key. It checks only the key's
// form; the caller reads it after Accepted and sends it with its own request.
class SafeVerifyWnd : public CBaseDialog
{
    Q_OBJECT
public:
    explicit SafeVerifyWnd(QWidget *parent);
    ~SafeVerifyWnd() override;

    QString GetSafeKey() const;
    void OnReturnPressed() override;

public slots:
    void onOkClick();
    void onCancelClick();
    void on_oldlineEdit_textChanged(QString text);

private:
    SafeVerifyForm *m_form;
};

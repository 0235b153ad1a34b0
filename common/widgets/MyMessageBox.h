#pragma once

#include "CBaseDialog.h"

class CheckButton;
class CLabelButton;
class QLabel;

// The program's modal message box: a warning icon, one line of message, an
// optional grey tip, an optional tick box (an option, or the consent to an
// agreement whose title is a link), and confirm and cancel buttons.
class MyMessageBox : public CBaseDialog
{
    Q_OBJECT
public:
    MyMessageBox(QWidget *parent, const QString &title, const QString &text);

    void SetButtonText(const QString &confirm, const QString &cancel);
    void SetConfirmText(const QString &confirm);
    void HideCancelButton();
    void SetTipText(const QString &text);
    void SetCheckText(const QString &text);
    void SetAgreement(const QString &title, const QString &url);
    bool IsChecked() const;
    // Whether the cancel button closed it, rather than Escape or the title bar.
    bool ClosedByCancel() const { return m_closedByCancel; }

    void LayoutTitleBar() override;
    // Return goes through the same consent check as the confirm button.
    void OnReturnPressed() override;

public slots:
    void onConfirm();
    void onCancel();

private:
    void CreateButtons();
    void CreateLabels(const QString &text);
    int Gap() const;
    void PlaceButtons(int gap);
    int FixTipSize();
    void PlaceContent(int gap, int contentWidth, int textWidth);
    void PlaceTickLine(int top, int textLeft);
    QString AgreementTitle() const;

    CLabelButton *m_confirm = nullptr;
    CLabelButton *m_cancel = nullptr;
    CheckButton *m_tick = nullptr;
    QLabel *m_link = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_tip = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    bool m_closedByCancel = false;
};

#pragma once

#include "CBaseDialog.h"

class QLabel;

namespace photo {

class CLabelButton;

// The photo viewer's confirm box: a warning icon, one line of message, an
// optional detail line, and confirm and cancel buttons. Between 330 and 500
// pixels wide as the message needs, 200 high. Return or Enter confirms and
// Escape cancels, as the main client's boxes do.
class MyMessageBox : public CBaseDialog
{
    Q_OBJECT
public:
    MyMessageBox(const QString &title, const QString &text);

    // An empty text hides the detail line.
    void SetDetailText(const QString &text);
    void LayoutTitleBar() override;

    CLabelButton *ConfirmButton() const { return m_confirm; }
    CLabelButton *CancelButton() const { return m_cancel; }
    QLabel *DetailLabel() const { return m_detail; }
    QLabel *TextLabel() const { return m_text; }
    CLabelButton *Icon() const { return m_icon; }

public slots:
    void onconfirm();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FitDetail(int maxWidth);

    CLabelButton *m_confirm;
    CLabelButton *m_cancel;
    QLabel *m_detail;
    CLabelButton *m_icon;
    QLabel *m_text;
};

} // namespace photo

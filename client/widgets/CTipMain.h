#pragma once

#include <QWidget>

class CLabelButton;
class CTipDialog;
class ImageButton;
class QLabel;
class QMovie;

// The bar in the middle of a tip overlay: a kind icon or the loading
// animation, one line of text, an optional close button and, for notices
// about violations, a link to the appeal page.
class CTipMain : public QWidget
{
    Q_OBJECT
public:
    enum Kind { Loading = 0, Information = 1, Error = 2, Success = 3, Notice = 4 };

    explicit CTipMain(CTipDialog *owner);

    // Returns whether the kind changed.
    bool SetContent(const QString &text, int kind, bool closable);
    void HideLink();
    int GetKind() const { return m_kind; }
    QMovie *GetMovie() const { return m_movie; }
    ImageButton *GetCloseButton() const { return m_close; }
    CLabelButton *GetLinkButton() const { return m_link; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ApplyKind(int kind);
    void LayOut(int textWidth);

    CTipDialog *m_owner;
    int m_kind = -1;
    QLabel *m_icon;
    QMovie *m_movie;
    QLabel *m_text;
    ImageButton *m_close;
    CLabelButton *m_link;
};

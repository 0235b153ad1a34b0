#pragma once

#include <QMap>
#include <QWidget>

class CLabelButton;

// The content of the main window's more-tools popup: sections of link
// buttons, each opening one page of the service's website and closing the popup.
class MoreToolWnd : public QWidget
{
    Q_OBJECT
public:
    // owner: the main window, which the panel does not use.
    MoreToolWnd(QWidget *parent, QWidget *owner);

    // The page a button opens; empty for a caption.
    QString PageOf(CLabelButton *button) const { return m_pages.value(button); }

public slots:
    void OnBtnClick();

private:
    void InitButtons();
    void LayoutButtons();
    CLabelButton *AddCaption(const QString &text, const QColor &textColor);

    CLabelButton *m_header = nullptr;
    CLabelButton *m_headerLink = nullptr;
    QList<CLabelButton *> m_captions;
    QList<QList<CLabelButton *>> m_sections;
    QList<QWidget *> m_separators;
    QMap<CLabelButton *, QString> m_pages;
};

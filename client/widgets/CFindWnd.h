#pragma once

#include <QWidget>

class CLabelButton;
class QLabel;
class QLineEdit;

// The find-in-folder bar at the top-right corner of a folder view. It only
// collects the text and the direction; the view finds and tells the bar what
// to show as the position of the match.
class CFindWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CFindWnd(QWidget *view);

    void SetPosition(const QString &text);
    // Compact: the narrow form of a column, with a shorter find text.
    void SetCompact(bool compact);
    void UpdateLayout();
    // The find text takes the keyboard.
    void FocusEdit();
    // Keeps Return and Enter to the bar, for a window around it that would
    // take them as its own confirm key; otherwise they go on after the find.
    void SetKeepsReturn(bool keeps) { m_keepsReturn = keeps; }

signals:
    // direction: -1 backwards, 1 forwards.
    void find(QString key, int direction);
    // The bar was shown or hidden.
    void shownChanged();

public slots:
    void OnBtnClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void BuildForm();
    CLabelButton *AddButton(const char *name, const QString &text, const QRect &geometry);

    QWidget *m_frame = nullptr;
    QLineEdit *m_edit = nullptr;
    QLabel *m_position = nullptr;
    CLabelButton *m_last = nullptr;
    CLabelButton *m_next = nullptr;
    CLabelButton *m_close = nullptr;
    bool m_compact = false;
    bool m_keepsReturn = false;
};

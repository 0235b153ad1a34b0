#pragma once

#include <QLineEdit>

class QLabel;
class TriangleTip;

// A line edit with a warning mark at its right end and focus signals; the
// login forms anchor their pointer tips at the mark.
class myLineEditWithWarning : public QLineEdit
{
    Q_OBJECT
public:
    explicit myLineEditWithWarning(QWidget *parent = nullptr);

    void ShowWarning(bool show);
    // Global position of the mark's top centre.
    QPoint GetWarningPos() const;
    // A field warning: the mark on, tip showing text at the mark, and the focus.
    void ShowWarningTip(TriangleTip *tip, const QString &text);

signals:
    void focusIn();
    void focusOut();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QLabel *m_warning;
};

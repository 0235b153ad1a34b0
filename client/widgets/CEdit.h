#pragma once

#include <QLineEdit>

// The inline editor of a name. Return, Enter or losing the focus finishes the
// edit, Escape cancels it; a hidden editor reports nothing.
class CEdit : public QLineEdit
{
    Q_OBJECT
public:
    CEdit(QWidget *parent, int hideOnFinish);

    // rename: true for an existing entry, false for a folder being created.
    void SetId(const QString &id, bool rename);

signals:
    void finished(QString id, bool isRename);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void Finish();

    int m_hideOnFinish;
    QString m_id;
    bool m_rename = false;
};

#pragma once

#include "common/DelayTimer.h"

#include <QList>
#include <QObject>

class CNode;
class QWidget;

// Keeps a list's rows where they stand while the pointer is over it, so that
// a click lands on the row it was aimed at: a refresh whose order rule would
// move rows keeps them in place from the pointer's arrival until it leaves,
// or until a while passes without a press inside the list.
class RowOrderHold : public QObject
{
    Q_OBJECT
public:
    static const int kHoldMs = 2000;

    explicit RowOrderHold(QWidget *list);
    ~RowOrderHold() override;

    bool IsHeld() const { return m_delay.IsActive(); }
    // The entries of next as they stand now: held, those that were listed
    // keep their order and come first, the new ones follow in next's order.
    QList<CNode *> Arrange(const QList<CNode *> &listed, const QList<CNode *> &next) const;

signals:
    // The hold ended: the list may take up its own order again.
    void released();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Enter();
    void Leave();
    void Release();

    QWidget *m_list;
    DelayTimer m_delay;
    // Presses inside the list are watched while the pointer is over it.
    bool m_inside = false;
};

#pragma once

#include "common/widgets/CBaseDialog.h"

#include <QList>
#include <QPoint>

class CShortcutItemUI;
class CTipWindow;
class QLabel;
class QScrollArea;

// The shortcut-folder settings: one card per shortcut folder, in the
// service's order. A card dragged to another slot, pinned or removed is sent
// to the service at once; the dialog then reloads the list and tells its
// owner (shortcutsChanged). Removing a shortcut never touches the folder.
class FileSettingWnd : public CBaseDialog
{
    Q_OBJECT
public:
    explicit FileSettingWnd(QWidget *owner);

    void ReloadList(bool refetch);
    void LayoutTitleBar() override;
    void ShowTip(QString text, int kind);

    // The sort key of the card at position at, from its neighbours in a list
    // kept in descending order.
    static double SortBetween(const QList<double> &sorts, int at);

    const QList<CShortcutItemUI *> &Cards() const { return m_cards; }
    QWidget *View() const { return m_view; }
    QScrollArea *ScrollArea() const { return m_scrollArea; }
    CTipWindow *Toast() const { return m_toast; }
    int DropIndex() const { return m_dropIndex; }

signals:
    // After a change the service accepted, with the list fetched again.
    void shortcutsChanged();

public slots:
    void OnSetTop(QString fileId);
    void OnDelete(QString fileId);
    void onDragStart(int index, CShortcutItemUI *draging, QPoint pt);
    void onDragEnd(int index);

protected:
    bool event(QEvent *event) override;

private:
    void BuildForm();
    void PlaceCards();
    QRect KeepInView(QRect rect) const;
    int TargetOf(const QRect &drop) const;
    void MovePlaceholder(int target);
    // After a change the service accepted.
    void Reload();

    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_view = nullptr;
    QLabel *m_hint = nullptr;
    CTipWindow *m_toast = nullptr;
    QList<CShortcutItemUI *> m_cards;
    int m_dropIndex = -1;
};

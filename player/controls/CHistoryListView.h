#pragma once

#include "CLabelButton.h"
#include "CListItem.h"
#include "CListView.h"

class QLabel;

namespace player {

class CFileNode;
class CLabelThumb;

// A history row's delete button: it carries the row's file and record ids.
class CDeleteBtn : public CLabelButton
{
    Q_OBJECT
public:
    using CLabelButton::CLabelButton;

    QString fileId;
    QString historyId;
};

// One watch-history row: badge, title, how far it was watched, delete.
class CHistoryItem : public CListItem
{
    Q_OBJECT
public:
    CHistoryItem(QListWidget *list, int width, int height);

    void Fill(const CNode *entry);
    // "观看至25.00%(5分)", or "已看完".
    static QString InfoText(const CFileNode &entry);
    // The key of the badge picture; clears the caption for a file-type badge.
    static QString BadgeKey(const CFileNode &entry, bool *caption);
    static QString Duration(int seconds);

    CLabelThumb *Thumb() const { return m_thumb; }
    QLabel *Title() const { return m_title; }
    QLabel *Info() const { return m_info; }
    CDeleteBtn *DeleteButton() const { return m_delete; }

private:
    CLabelThumb *m_thumb = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_info = nullptr;
    CDeleteBtn *m_delete = nullptr;
};

// The history list: rows of 64 pixels over the whole view.
class CHistoryListView : public CListView
{
    Q_OBJECT
public:
    explicit CHistoryListView(QWidget *parent);

    void UpdateLayout() override;

public slots:
    void OnDelete();

protected:
    void CreateItem() override;
    void FillItems() override;
};

} // namespace player

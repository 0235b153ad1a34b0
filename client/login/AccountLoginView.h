#pragma once

#include "AccountRecord.h"

#include <QList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

// The accounts the user chose to remember, kept in the accounts file beside
// the settings, with a list of one row per account. The login form fills
// itself from UserSelected, which the view sends to the parent's
// OnUserSelected(QString, QString) slot.
class AccountLoginView : public QWidget
{
    Q_OBJECT
public:
    AccountLoginView(QWidget *parent, int maxHeight);

    // Stores the account as the current one; the file is written only when
    // something changed. CanSave tells whether there is room for it.
    void Save(QString user_id, QString password);
    bool CanSave(QString user_id);
    void ClearAll();
    void Remove(QString user_id);
    static int MaxCount() { return 20; }
    int IndexOf(QString user_id) const;
    void LayoutList();

signals:
    void UserSelected(QString user_id, QString password);

public slots:
    void OnDeleteClick();
    void OnItemPressed(QListWidgetItem *item);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString Load();
    void Fill(const QString &current);
    void AddRow(const AccountRecord &record);
    void FitHeight();
    void Write(const QString &current);

    QList<AccountRecord> m_records;
    QListWidget *m_list;
    int m_maxHeight;
};

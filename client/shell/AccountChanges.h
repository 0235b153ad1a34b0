#pragma once

#include <QObject>

struct UserInfo;

// What a change of the signed-in account does while the window runs: a VIP
// report has the account fetched again, and a stored record whose VIP level
// enters or leaves 0 restarts the running downloads under the new allowance.
// An owner apart from the window, so that the rule and the fetch can be
// driven without one.
class AccountChanges : public QObject
{
    Q_OBJECT
public:
    explicit AccountChanges(QObject *parent = nullptr);

    // Whether a change of the VIP record restarts the running downloads:
    // always for the first record, else when the level enters or leaves 0.
    static bool
    VipChangeRestartsDownloads(int oldMark, qint64 oldExpire, int newMark, qint64 newExpire);

    // A stored record of the account, which has its user id.
    void OnUserRecord(const UserInfo &user);
    // The message client's VIP report: the record is emptied, keeping its
    // key, and a new user-information thread fetches the rest again.
    void OnVipChanged(int vip, qlonglong expire);

signals:
    // The record was emptied for the new fetch.
    void recordCleared();

private:
    int m_cachedVipMark = -1;
    qint64 m_cachedVipExpire = -1;
};

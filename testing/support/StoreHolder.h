#pragma once

#include <QString>

// Holds a store's file from a connection of the test's own, as another
// program in the middle of a write would: every other connection's write
// waits for it until the holder goes.
class StoreHolder
{
public:
    explicit StoreHolder(const QString &path);
    ~StoreHolder();
    StoreHolder(const StoreHolder &) = delete;
    StoreHolder &operator=(const StoreHolder &) = delete;

    bool Held() const { return m_held; }

private:
    QString m_name;
    bool m_held = false;
};

/*
 * Takes an exclusive SQLite transaction in the constructor and ends it in the destructor, so the
 * lock lasts as long as the object.
 */
#include "StoreHolder.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>

namespace {
std::atomic<int> s_holders{0};
} // namespace

StoreHolder::StoreHolder(const QString &path)
    : m_name(QStringLiteral("holder-%1").arg(++s_holders))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
}

StoreHolder::~StoreHolder()
{
    {
        // The handle goes out of scope before removeDatabase, which needs the connection unused.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        QSqlQuery(db).exec(QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

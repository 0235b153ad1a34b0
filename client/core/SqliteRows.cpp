/*
 * Runs one select on the sqlite3 handle borrowed from Qt's connection. The constructor prepares
 * it, Next steps it, and the column readers apply to the row for which Next last returned true.
 * The statement is owned here but the connection is not, so it must stay open until this object is
 * gone.
 */
#include "SqliteRows.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <cstring>
#include <sqlite3.h>

SqliteRows::SqliteRows(const QSqlQuery &query, const char *statement)
{
    const QVariant handle = query.driver() ? query.driver()->handle() : QVariant();
    // The variant holds the pointer itself, so the cast is right only for this type name. Another
    // driver leaves m_db null, as no driver does.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!m_db) {
        m_error = QStringLiteral("no SQLite connection");
        return;
    }
    if (sqlite3_prepare_v2(m_db, statement, -1, &m_statement, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqliteRows::~SqliteRows()
{
    sqlite3_finalize(m_statement);
}

bool SqliteRows::Next()
{
    if (!m_statement)
        return false;
    // Stop at the first false: stepping a finished statement again would restart the select.
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

QString SqliteRows::Text(int column) const
{
    // Asked for before its length, as SQLite's conversion rules want.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!text)
        return QString();
    const int size = sqlite3_column_bytes(m_statement, column);
    // Empty but not null, as a stored empty text reads; without an allocation.
    if (size == 0)
        return QString::fromLatin1("", 0);
    if (column >= int(m_last.size()))
        m_last.resize(size_t(column) + 1);
    // Taken after the resize, which may move the elements.
    LastText &last = m_last[size_t(column)];
    if (last.bytes.size() != size_t(size)
        || last.bytes.compare(0, last.bytes.size(), text, size) != 0) {
        last.bytes.assign(text, size_t(size));
        last.text = QString::fromUtf8(text, size);
    }
    return last.text;
}

// same must be the text of sameColumn in the current row. A NULL on either side goes to Text,
// which keeps NULL apart from empty.
QString SqliteRows::TextAs(int column, int sameColumn, const QString &same) const
{
    const auto *text = sqlite3_column_text(m_statement, column);
    const auto *sameText = sqlite3_column_text(m_statement, sameColumn);
    if (!text || !sameText)
        return Text(column);
    const int size = sqlite3_column_bytes(m_statement, column);
    if (size == sqlite3_column_bytes(m_statement, sameColumn)
        && std::memcmp(text, sameText, size_t(size)) == 0)
        return same;
    return Text(column);
}

qint64 SqliteRows::Int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

// NULL reads as 0; the stored value must fit an int.
int SqliteRows::Int(int column) const
{
    return static_cast<int>(sqlite3_column_int64(m_statement, column));
}

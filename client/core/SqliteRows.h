#pragma once

#include <QString>

#include <string>
#include <vector>

class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

// The rows of one select, read straight from SQLite on the connection of a
// query: a store's load reads 50,000 rows of 22 values, and Qt's driver
// would wrap each value in a QVariant and pass each text through UTF-16.
class SqliteRows
{
public:
    SqliteRows(const QSqlQuery &query, const char *statement);
    ~SqliteRows();
    SqliteRows(const SqliteRows &) = delete;
    SqliteRows &operator=(const SqliteRows &) = delete;

    // Steps to the next row; false at the end, or on a failure to prepare
    // or to step (Failed(), Error() tells why).
    bool Next();
    bool Failed() const { return !m_error.isEmpty(); }
    QString Error() const { return m_error; }

    // A value equal to the column's previous one shares its text: the
    // elements of a folder repeat their task id, folder and parent.
    QString Text(int column) const;
    // The text of column, sharing same, the text read of an earlier column
    // of this row, where both hold the same bytes: a local name is most
    // often the name.
    QString TextAs(int column, int sameColumn, const QString &same) const;
    qint64 Int64(int column) const;
    int Int(int column) const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_error;
    struct LastText
    {
        std::string bytes;
        QString text;
    };
    mutable std::vector<LastText> m_last;
};

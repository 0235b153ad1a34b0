#pragma once

#include <QString>
#include <QStringList>

// Reads every C++ source under a tree (product, tests, test support, benches;
// build and hidden folders left out) for QLatin1String and QLatin1Char
// holding text outside ASCII.
class Latin1Check
{
public:
    explicit Latin1Check(QString root);

    // One "file:line: text" per misuse, files in sorted order.
    QStringList Run() const;
    int FilesChecked() const { return m_filesChecked; }

private:
    QStringList SourceFiles() const;

    QString m_root;
    mutable int m_filesChecked = 0;
};

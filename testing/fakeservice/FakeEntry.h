#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// A file or folder of an account's drive. Routes that need more fields keep
// them in `fields` under the reply key they answer with.
struct FakeEntry
{
    qint64 id = 0;
    qint64 userId = 0;
    qint64 parentId = 0; // 0 is the drive's root
    bool folder = false;
    QString name;
    QByteArray content;
    QVariantMap fields;
    // When set, the file's bytes are read from this file on disk instead of
    // content, so that tests can serve files of hundreds of megabytes.
    QString sourceFile;
};

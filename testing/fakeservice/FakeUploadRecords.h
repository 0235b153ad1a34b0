#pragma once

#include <QString>

// Object-storage credentials the token route handed out.
struct FakeOssKey
{
    QString secret;
    QString token;
    qint64 userId = 0;
};

// A file the upload broker expects through object storage: where it goes
// and the bytes it must have once the storage calls back.
struct FakePendingUpload
{
    qint64 userId = 0;
    qint64 folderId = 0;
    QString name;
    QString sha1;
    qint64 size = 0;
};

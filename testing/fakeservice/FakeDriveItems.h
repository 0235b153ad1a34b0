#pragma once

#include "FakeState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// How the listings describe a drive entry, shared by the folder, search and
// special lists. The marks a listing reads live in the entry's fields under
// their reply keys: "isp" 1 hides an entry, "ism" "1" stars it, "opt" is its
// last-open time, "uet" its update time, "fs" its size, "labels" the ids of
// its labels, "play_long", "def2", "v_img" and "muc" its media.
namespace FakeDriveItems {
// Lower-case text after the last ".", empty without one.
QString Extension(const QString &name);
// The filter's kinds: 1 documents, 2 pictures, 3 music, 4 video, 5 archives,
// 6 applications, 7 anything else; 0 for a folder.
int Kind(const FakeEntry &entry);
bool IsHidden(const FakeEntry &entry);
bool IsStarred(const FakeEntry &entry);
// Hidden entries are listed only while the account shows them.
bool Listed(FakeState &state, qint64 userId, const FakeEntry &entry);
void StampOpenTime(FakeEntry *entry);
QString UpdateTime(const FakeEntry &entry);
qint64 Size(const FakeEntry &entry);
// What the listings say of a file's media, by the rule the client reads them
// with: music has a play length ("play_long", in seconds) and definition 0,
// video a play length and a definition ("def2", "definition2", "vdi") and the
// video mark ("isv", "is_video"); anything else 0 throughout. The length is the
// entry's own "play_long" field, else an estimate from the file's size.
int PlayLength(const FakeEntry &entry);
int Definition(const FakeEntry &entry);
bool IsVideo(const FakeEntry &entry);
// Pictures only; empty for anything else.
QString ThumbUrl(const FakeEntry &entry);
// A small JPEG of its own colours, so that thumbnails tell pictures apart.
QByteArray Picture(int seed);
QJsonArray Labels(const FakeUserRecord &record, const FakeEntry &entry);
// The keys of the object that the entry's fields name take the fields' values,
// so that tests can send wrong or missing values.
QJsonObject Overlay(QJsonObject object, const FakeEntry &entry);
// The page of a list that offset and limit ask for.
template<typename T>
QList<T> Page(const QList<T> &items, int offset, int limit)
{
    return offset < 0 || limit <= 0 ? QList<T>() : items.mid(offset, limit);
}
} // namespace FakeDriveItems

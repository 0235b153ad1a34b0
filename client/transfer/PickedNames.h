#pragma once

#include <QString>
#include <QStringList>

// The names a download takes when its own is in use: the numbered names
// "a_(1).txt" of a new task, and the picked names "a_<pick>.b.txt" its merge
// goes under beside someone else's file; and, for what opens a download
// later, the names it may have been kept under.
class PickedNames
{
public:
    // The numbered names a new download tries, after its own name.
    static constexpr int kNumberedTries = 50;

    // The name on the n-th numbered try; 0 gives name itself.
    static QString Numbered(const QString &name, int n);
    // "a_<pick>.b.txt", then "a_<pick>(n).b.txt". Given a folder, the base is
    // cut until the path fits; empty when even the tail alone does not.
    static QString
    Picked(const QString &name, const QString &pick, int n, const QString &folder = QString());
    // The first picked name of name that nothing in folder holds, a link
    // included: where a download goes beside someone else's file. Empty
    // when none is free.
    static QString FreePicked(const QString &folder, const QString &name, const QString &pick);
    // The files in folder under which a download of name may have been
    // kept: its numbered names while they are there, up to the first free
    // one or the last numbered try, and the picked names of each of them
    // while those are there.
    static QStringList Kept(const QString &folder, const QString &name, const QString &pick);
};

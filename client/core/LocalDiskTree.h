#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

class CDirNode;
class CNode;

// The local-disk tree of the upload picker, in the folder nodes the cloud
// views use: pages of 100 entries, with the listing of the current root
// folder kept between pages. GUI thread only.
class LocalDiskTree
{
public:
    QString GetLocalRootPath();
    // A new root drops the kept listing.
    void SetLocalRootPath(QString path);
    int GetLocalDirPage(QString path, int page, CDirNode *node);
    int FillLocalDirPage(QString path, int page, CDirNode *node, QStringList *entries);
    void ClearLocalDirCache();
    void LoadLocalDir(QList<QPair<QString, QString>> *crumbs);
    void ListLocalDir(QString path, QList<QPair<QString, QString>> *crumbs);

private:
    static void
    FillLocalNode(CNode *node, const QString &id, const QString &name, const QString &parent);
    static QStringList ListLocalEntries(const QString &path);

    QString m_localRootPath = QStringLiteral("root/");
    QStringList m_localEntries;
};

#pragma once

#include "client/api/NodeOpener.h"

#include <QSet>
#include <QString>
#include <QStringList>

class CFileNode;
class QWidget;

// Opening a file of the drive (a double click in a file list or in the
// received shares) once the service allows its preview: by its kind in the
// video or music player, the document or photo viewer, as an offline task,
// in the extraction dialog, or as a download. It reaches the transfer engine,
// the offline-task page and the extraction dialog, which sit above the API
// client, so start-up installs it as the requester's opener.
class CloudFileOpener : public NodeOpener
{
public:
    // Previews larger than these are refused; a file of exactly the limit opens.
    static constexpr qint64 kDocumentLimit = 20971520;
    static constexpr qint64 kPdfLimit = 209715200;

    // True when the file was handled, also when a step was declined; false
    // when it was refused, with *message saying why where there is a reason.
    // *code and the appeal texts come from the preview check.
    bool OpenNode(QWidget *parent,
                  CFileNode *node,
                  QString folderId,
                  QString *message,
                  int *code,
                  QString *appealA,
                  QString *appealB,
                  bool *refresh,
                  bool downloadOther) override;
    // Installs the one opener as the requester's.
    static void Install();

private:
    static bool OpenByKind(QWidget *parent,
                           CFileNode *node,
                           const QString &folderId,
                           QString *message,
                           bool downloadOther);
    static bool OpenTorrent(CFileNode *node, QString *message);
    // The document viewer shows the local file: a copy already in the
    // download folder, or the one the PDF's download writes. Candidates are
    // hashed on a worker; the viewer starts when that ends.
    static void ShowPdf(CFileNode *node, const QString &folderId, const QString &name);
    // The files in folder that may hold the document: of its size, under a
    // name its download could have kept.
    static QStringList KeptCandidates(const CFileNode &node, const QString &folder);
    // Shows copy, or without one downloads the node and shows that file.
    static void ShowFile(const CFileNode &node,
                         const QString &id,
                         const QString &name,
                         const QString &folder,
                         const QString &copy);
    static void
    Download(QWidget *parent, CFileNode *node, const QString &folderId, QString *message);
    // The received shares list records; the file itself has the real id.
    static QString FileIdOf(const CFileNode &node, const QString &folderId);

    // The documents whose kept copies are being looked for: opening one again
    // meanwhile starts nothing new.
    static QSet<QString> s_checking;
};

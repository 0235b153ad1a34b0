#pragma once

#include "client/browser/UploadIntake.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class FolderSource;

// The files page's operations on the service, without a widget: copy, move
// and paste with the page's clipboard, the share agreement, shortcut folders,
// the directory-tree export, hidden mode and the upload hand-over. It takes
// the page's folder source and the ids of the selection, drops the folders
// that changed and returns the toasts to show; the page picks targets, runs
// the dialogs and shows what comes back.
class FilesPageOperations : public QObject
{
    Q_OBJECT
public:
    // Items one copy, move, paste, export or shortcut change may take.
    static constexpr int kMaxBatchItems = 1000;
    // Copies and moves of more items than this show a wait tip first.
    static constexpr int kWaitTipItems = 500;
    // The directory-tree export is polled this often, then given up.
    static constexpr int kExportPollMs = 1000;
    static constexpr int kExportPolls = 5;

    struct Toast
    {
        QString text;
        int kind = 0;
    };

    // Whether the operation went through, and the toasts it leaves, in order.
    struct Outcome
    {
        bool done = false;
        QList<Toast> toasts;
    };

    FilesPageOperations(FolderSource *source, QObject *parent);

    // The warning when a selection of count items is too large for an
    // operation (kind 0 move, 1 copy, else none named); empty when it fits.
    static QString LimitWarning(int kind, int count);
    // The service takes ids each followed by a comma.
    static QString JoinIds(const QStringList &ids);

    // quiet leaves out the toasts the subtitle copy must not show.
    Outcome
    Copy(const QString &sourceId, const QStringList &ids, const QStringList &targetIds, bool quiet);
    Outcome
    Move(const QString &sourceId, const QStringList &ids, const QStringList &targetIds, bool quiet);

    // The clipboard: kind 1 copy, 0 cut.
    void TakeClipboard(int kind, const QString &sourceId, const QStringList &ids);
    void ClearClipboard() { m_clipboardIds.clear(); }
    QStringList GetClipboardIds() const { return m_clipboardIds; }
    int GetClipboardKind() const { return m_clipboardKind; }
    // Into folderId; a pasted cut empties the clipboard, a copy stays.
    Outcome Paste(const QString &folderId, bool quiet);

    // The user accepted the share agreement: the service is told.
    Outcome AcceptShareAgreement();
    // A share went out: the share list loads again.
    void ForgetShares();

    Outcome SetShortcut(bool add, const QStringList &folderIds);

    // Starts the export and its poll; the poll ends with exportEnded.
    Outcome StartExport(const QStringList &ids);
    void PollExport();
    void StopExport();
    bool IsExportPolling() const { return m_exportTimer != 0; }
    int GetExportPolls() const { return m_exportPolls; }

    // Hidden mode, as the hidden state holds it. Leaving needs no key;
    // done tells whether the mode changed.
    Outcome LeaveHidden();
    Outcome EnterHidden(const QString &securityKey);

    // Hands the plan's items to the transfer engine as uploads.
    void HandOver(const UploadIntake::Plan &plan);

signals:
    // A long copy or move starts: the page shows the text as a wait tip.
    void waiting(QString text);
    void shortcutsChanged();
    // opened: the tree file opened in the document viewer and went into the
    // drive's top folder; else the export was given up.
    void exportEnded(bool opened);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    Outcome SwitchHidden(const QString &securityKey, int hiddenAfter);

    FolderSource *m_source;
    int m_clipboardKind = 1;
    QStringList m_clipboardIds;
    QString m_clipboardSource;
    int m_exportId = 0;
    int m_exportTimer = 0;
    int m_exportPolls = 0;
};

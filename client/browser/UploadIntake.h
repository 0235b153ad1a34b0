#pragma once

#include "client/records/CNode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class FolderSource;

// The files page's upload, worked out from values alone: the task limits, the
// cloud folder to upload into, the local paths split into the items the
// transfer engine takes, and the message that closes the upload. The page
// asks the picker, hands the items over and shows the messages.
class UploadIntake
{
public:
    // A message for the user; empty when there is none. onPage shows it in
    // the page's toast rather than through the main window.
    struct Notice
    {
        QString text;
        int kind = 0;
        bool onPage = false;
        bool IsEmpty() const { return text.isEmpty(); }
    };

    // One item to hand over: the local parent part (the engine takes it twice)
    // and the node filled for the transfer.
    struct Record
    {
        QString parent;
        std::shared_ptr<const CNode> node;
    };

    // What the paths give: the items in order, up to a path at the top of
    // the local tree, which stops the upload with stop.
    struct Plan
    {
        QList<Record> records;
        bool special = false;
        bool filtered = false;
        Notice stop;
    };

    // Whether a file name is left out by the user's upload filter.
    using NameFilter = std::function<bool(const QString &)>;

    // The shared per-add limits.
    explicit UploadIntake(NameFilter filtered);
    UploadIntake(int maxAddTasks, int maxTaskList, NameFilter filtered);

    // The warning when count more paths are too many, with listed tasks
    // already in the upload list.
    Notice CheckLimits(int count, int listedTasks) const;
    // The cloud folder: the shown one, a search page's scope or the root;
    // a given target id wins. The source tells a search page from a folder.
    static QString Target(const FolderSource &source,
                          const QString &shownFolder,
                          const QString &scopeId,
                          const QString &targetId);
    Plan Take(const QStringList &paths,
              const QString &target,
              const QString &targetId,
              bool fromShell) const;
    // The closing message once the plan's items went over; transferLoaded
    // tells whether the upload store has loaded.
    static Notice
    Closing(const Plan &plan, bool transferLoaded, bool fromShell, const QString &targetId);
    // Whether the shell's upload goes on to show the upload page.
    static bool ShowsUploadPage(const Plan &plan, bool transferLoaded, bool fromShell);

private:
    int m_maxAddTasks;
    int m_maxTaskList;
    NameFilter m_filtered;
};

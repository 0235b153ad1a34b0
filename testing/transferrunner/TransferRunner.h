#pragma once

#include "client/records/TransferFileInfo.h"

#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>

// The transfer engine without a window, for tests that kill it and for the
// transfer benchmarks: signs in with a session of the fake service, runs the
// queue threads and the save thread (which loads the stores and restores
// their tasks), resumes every stored task, adds the asked downloads and
// uploads, and quits once no task is left to run. It reports on stdout, one line each:
// "store <path>", "renamed <block id>", "made <folder>", "merged <local name>", "disk <percent>",
// "progress merge=<m> hash=<h>", "task <id> <status> <error>", "peak_rss <KiB>",
// "done <all finished>", "remove_ms <ms>" for each direction's removal as
// long as the page's call took, "removing" once a removal was handed over, "idle"
// each time a run that stays turns idle. A line "quit" on stdin quits as the
// main window's exit does, "exit" too but leaves held threads held, as a
// step longer than the exit would be; "remove" deletes every task as the
// transfer page does without the local files, "remove local" with them;
// "remove-later" and "remove-later local" end the queues' loops first, as an
// exit right after the click would, so that only the record is made and the
// next start completes it; any other line lets one held thread go on.
class TransferRunner : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        quint16 proxyPort = 0;
        QString userId;
        QString cookie;
        QString dest;
        // "<id>:<pick code>:<size>:<sha1>:<name>" of a file, or
        // "<id>:<pick code>:0::<name>" of a folder when folder is set.
        QStringList files;
        QStringList folders;
        // Local files or folders to upload into the drive's root.
        QStringList uploads;
        QString systemRoot;
        int cycleMs = 0;
        // Above 0: the one-block limit and the upload part size, so that a
        // small file goes in two blocks of several parts.
        qint64 oneBlockLimit = 0;
        qint64 partSize = 0;
        // Above 0: the download segment size, so that a small file's blocks
        // take several segments.
        qint64 downloadSegment = 0;
        // Above 1: the pauses before a retry last that many times less.
        int retryPauseDivisor = 1;
        // Each block thread stops after naming its ".dat" file, before the
        // store learns of it, until a line arrives on stdin.
        bool holdRenamed = false;
        // A merge stops once the merged file has its name, before the other
        // block files go, until a line arrives on stdin.
        bool holdMerged = false;
        // "merge", "hash" or "merge,hash": the first chunk whose progress of
        // each step named is past 0 and short of 100 stops, until a line
        // arrives on stdin. "hash" alone holds a check outside a merge (of
        // an upload's file, or once the merged file has its name), not the
        // hash that runs behind the merge.
        QString holdProgress;
        // A removal's look at the local files says "looking" as it starts
        // and stops there until a line arrives on stdin.
        bool holdLook = false;
        // A download's walk says "made <folder>" right after it made each
        // folder and stops there until a line arrives on stdin.
        bool holdFolderMade = false;
        // Each task says "walked" once its walk listed its elements and
        // stops there until a line arrives on stdin.
        bool holdWalked = false;
        // The run does not end when idle, only on "quit" or "exit".
        bool stay = false;
        // Where the engine's log goes; none when empty.
        QString logFolder;
    };

    explicit TransferRunner(const Options &options);
    // False when the store did not load.
    bool Start();

signals:
    void Finished(int code);

private:
    void Configure();
    bool AddDownload(const QString &entry, bool folder);
    bool AddUpload(const QString &path);
    bool Running(bool upload, QList<TransferFileInfo> *tasks);
    void Poll();
    void ReportDisk();
    // Tells each task's first poll in a finished state: the time a task
    // ended, not the idle polls after it.
    void ReportFinished(const QList<TransferFileInfo> &tasks);
    void ReadInput();
    // What the main window's exit does to transfers, then the end of the process.
    void QuitAsExit(bool releaseHeld);
    void RemoveAll(bool deleteLocal);
    void StopQueueLoops();

    Options m_options;
    QTimer m_poll;
    QSocketNotifier *m_input = nullptr;
    int m_lastDisk = -1;
    QString m_drive;
    bool m_driveKnown = false;
    QSet<QString> m_finished;
    int m_idlePolls = 0;
    QByteArray m_inputLine;
};

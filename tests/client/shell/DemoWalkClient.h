#pragma once

#include "testing/support/DemoService.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

// The built client on the test display against the demo service, as a
// newcomer runs it: the service started as ./scripts/run-demo does, Vyn
// pointed at it and signed in through its login window. The walks read what
// the client logs and what the service holds to know when a step is done.
class DemoWalkClient
{
public:
    // Generous: the walks run beside the whole suite.
    static constexpr int kWaitMs = 60000;
    // Where the files page shows things in the main window, counted from its
    // top left corner: the same on every screen (1080x600 on 1280x800,
    // 1080x756 on 1920x1080).
    static constexpr int kRowTop = 217;
    static constexpr int kRowHeight = 40;
    // The files page, below the top bar and its scrolling notice, down to the
    // bottom of the taller window; a lower one cuts it off.
    static const QRect kFilesPage;

    DemoWalkClient() = default;
    ~DemoWalkClient();
    DemoWalkClient(const DemoWalkClient &) = delete;
    DemoWalkClient &operator=(const DemoWalkClient &) = delete;

    // The client's runtime folder, where the service keeps its session file.
    const QTemporaryDir &Runtime() const { return m_runtime; }
    // Starts the client, signs in as the demo account and waits until the
    // drive's top folder shows; empty on success, otherwise what went wrong.
    // remember ticks "下次自动登录" first. What was logged before is forgotten.
    QString SignIn(const QString &clientProgram, bool remember = false);
    // A fresh service in place of the running one: it knows no session of the old.
    QString RestartService(const QString &serviceProgram);
    // Starts the client again with these arguments and waits until it ends,
    // as a second start does; false when it did not end in time or failed.
    bool RunAgain(const QString &clientProgram, const QStringList &args);
    // Waits until the client started by SignIn has ended with exit code 0.
    bool Ended();
    // The processes of the program (its file name) that run in this client's
    // runtime folder, read from the process table: what the client started,
    // also after it ended or restarted itself.
    QList<qint64> Running(const QString &program) const;

    // Without a log the client runs at its default level, as a newcomer
    // starts it; the walk then knows the steps from the window alone.
    void SetLogged(bool logged) { m_logged = logged; }

    DemoService &Service() { return m_service; }
    WId Main() const { return m_main; }
    qint64 ProcessId() const { return m_vyn.processId(); }

    // Lines the client wrote to its log so far that hold the text.
    int Logged(const QString &text);
    // All the client and the programs it started wrote to the terminal so far.
    QString Output();
    // The end of what the client logged, to tell why a step failed.
    QString LastOutput();

    // Opens a label as a user does: its row in the label panel of the main
    // window's left column, or, when the panel has no room for that row, the
    // row in the "更多" pop-up. Rows are found by their icon in the label's
    // colour. Empty on success, otherwise what went wrong.
    QString OpenLabel(const QColor &colour);

    // The folder's rows in the client's order; empty when the service did not answer.
    QList<DemoService::Entry> Listed(const QString &folderId);
    // The middle of a row of the files page's list.
    static QPoint Row(int index);
    static int IndexOf(const QList<DemoService::Entry> &entries, const QString &id);

private:
    // What the walk had in front of it when the main window did not show what
    // it waited for: its last picture, the client's state, crash reports and
    // the display's windows.
    QString Seen(const QImage &shown);
    // What the client and the programs it started write, all starts in one file.
    QString OutputPath() const;
    // All of this start's output so far.
    const QByteArray &Written();

    QTemporaryDir m_runtime;
    DemoService m_service;
    QProcess m_vyn;
    // Where the output of this start begins in the file, and what was read of it.
    qint64 m_outputStart = 0;
    QByteArray m_output;
    WId m_main = 0;
    bool m_logged = true;
};

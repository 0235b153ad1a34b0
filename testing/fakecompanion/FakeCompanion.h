#pragma once

#include "common/CompanionPrograms.h"
#include "common/RecordAssembler.h"

#include <QObject>

#include <functional>

class Communication;
class QTimer;

// A companion that does nothing but talk: it listens on the program's id
// with the companions' own channel, keeps each whole message it receives as a
// file, and writes what the test leaves in its in-folder.
class FakeCompanion : public QObject
{
    Q_OBJECT
public:
    // letGo: lets the program's lock go.
    FakeCompanion(CompanionProgram program, std::function<void()> letGo, QObject *parent = nullptr);
    bool Listen();

public slots:
    void onReadyRead(QByteArray chunk);

private:
    void Poll();

    CompanionProgram m_program;
    std::function<void()> m_letGo;
    Communication *m_channel;
    RecordAssembler m_assembler;
    QTimer *m_poll;
    int m_received = 0;
};

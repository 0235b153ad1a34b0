#pragma once

#include "FakeMsgFrame.h"
#include "platform/ecVyn/EcService.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QWaitCondition>

// What the fake message server's network thread and its callers share, all
// under the one mutex.
struct FakeMsgShared
{
    explicit FakeMsgShared(const QByteArray &privateKeyHex)
        : codec(privateKeyHex)
    {}

    const EcService codec; // const, so safe from any thread

    QMutex mutex;
    QWaitCondition recorded;
    QList<FakeMsgFrame> frames;
    QMap<quint32, QList<QJsonObject>> queues; // by user id
    QMap<int, EcService::Client> clients;     // by connection, from its last frame
    bool compress = false;
    bool answerLogins = true;
    bool answerQueries = true;
    bool echoHeartbeats = true;
    int replyChunk = 0;
    int accepted = 0;
};

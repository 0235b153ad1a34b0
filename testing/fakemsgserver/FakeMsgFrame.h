#pragma once

#include <QByteArray>

// A frame the fake message server received, as it took it apart.
struct FakeMsgFrame
{
    enum Kind { Login, Query, Heartbeat, Garbage };

    Kind kind = Garbage;
    int connection = 0; // 1 for the first connection accepted, and so on
    quint8 code = 0;
    quint16 version = 0;
    quint32 idLow = 0;
    quint32 idHigh = 0;
    quint32 userId = 0;
    quint32 sequence = 0;
    QByteArray token;
    bool opened = false; // the codec opened the body
    quint32 command = 0;
    QByteArray text;
};

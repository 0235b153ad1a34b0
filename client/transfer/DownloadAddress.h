#pragma once

#include <QByteArray>
#include <QString>

// The parts of a download's address request and answer that are plain
// text: what CUtility::GetDownloadUrl sends and reads.
class DownloadAddress
{
public:
    // The address request's JSON, each value written as a JSON string.
    static QByteArray RequestJson(const QString &pickCode, const QString &appVersion);
    // 1 to 10 connections, from the first "&"-part of the address holding "c=".
    static int BlockCount(const QString &address);
};

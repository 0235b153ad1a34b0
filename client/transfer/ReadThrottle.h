#pragma once

#include <QString>
#include <QtGlobal>

// How many bytes a download reply may buffer. With the pause after every
// read this bounds the speed: to the user's limit, and lower while the disk
// or the memory is under pressure, so that a busy machine is not swamped.
class ReadThrottle
{
public:
    static constexpr qint64 kFullBuffer = 2621440;
    static constexpr qint64 kOneBlockLimit = 209715200;

    // The pressure samples the save thread takes.
    struct Sample
    {
        int memoryPercent = 0;
        int diskPercent = 0;
        qint64 availableMib = 0;
        qint64 modifiedMib = 0;
    };

    struct Result
    {
        qint64 size = kFullBuffer;
        bool throttled = false;
        double factor = 1.0;
        qint64 modifiedPercent = 0;
    };

    // The share of the full buffer the pressure allows; 1.0 without pressure.
    static Result Factor(const Sample &sample);
    // The read buffer of a block of a file of that size under the user's
    // limit (bytes per second, 0 or less for none). Document-preview tasks
    // ("pdf" in their id) are never limited.
    static Result
    BufferSize(qint64 limit, qint64 fileSize, const QString &taskId, const Sample &sample);
};

#pragma once

#include <QString>

#include <functional>

struct TransferElementInfo;

// The engine's pace: its pauses, the disk a path's busy samples are kept
// under, and the mark after each piece that hashing and merging handle.
// Tests replace the pauses and watch the pieces.
class TransferPacing
{
public:
    // Sleeps ms on the calling thread, unless a test's pause is set, which
    // is told what the pause is for.
    static void Pause(int ms, const char *reason = "wait");
    // Empty restores sleeping.
    static void SetPauseForTest(std::function<void(int ms, const char *reason)> pause);
    // Called after every piece that hashing and merging handle, with the
    // element as it then stands.
    static void ChunkDone(const TransferElementInfo &element);
    static void SetChunkHookForTest(std::function<void(const TransferElementInfo &)> hook);
    // The name under which the disk samples keep the disk holding path, for
    // DataCenter::GetDiskBusyCount; empty (every disk) when it is unknown.
    static QString DriveText(const QString &path);
};

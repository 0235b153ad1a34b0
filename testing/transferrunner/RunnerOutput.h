#pragma once

#include <QByteArray>

#include <cstdio>

// The runner's report lines. The block threads, the merge and the main
// thread all say theirs at any time, and a test waits for a whole line.
class RunnerOutput
{
public:
    // Writes line and its newline to stream in one call and flushes it:
    // the stream's lock then keeps another thread's line from coming in
    // between, which would leave a line no test ever matches.
    static void Say(std::FILE *stream, const QByteArray &line);
};

#pragma once

namespace support {

// Every period and wait of the message client, in milliseconds. Tests shrink
// them; the program runs with the defaults.
struct Intervals
{
    int runDelayMs = 1000;         // from a step to its operation
    int answerWaitMs = 600000;     // for the answer to the login and the query
    int heartbeatMs = 60000;       // between heartbeats
    int heartbeatAnswerMs = 50000; // for the answer to a heartbeat
    int netErrorRetryMs = 10000;   // between failed login checks
    int reconnectUnitMs = 1000;    // one step of the reconnect back-off
    int socketWaitMs = 30000;      // connect, flush and disconnect
    int requestTimeoutMs = 30000;  // one HTTP exchange
    int userIdPollMs = 1000;       // the worker waiting for a signed-in user
    int watchdogMs = 1000;         // between looks at the main client's lock
    int livenessMs = 1000;         // the program's liveness tick
    int reportMs = 200;            // the program's report tick

    static Intervals Get();
    static void SetForTest(const Intervals &intervals);
};

} // namespace support

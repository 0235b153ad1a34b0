#pragma once

#include <QtGlobal>

// A failure injected on one route. A fault with a count applies to that many
// requests and then lifts; -1 keeps it until the faults are cleared.
struct FakeFault
{
    enum Kind {
        Status,      // the handler's reply under another HTTP status
        Delay,       // the normal reply after a pause
        Hang,        // no reply until the service stops
        CutBody,     // half the body under the full Content-Length, then close
        NotJson,     // a body that is not JSON (encoded like any other reply)
        Undecodable, // the final body with one byte changed
        Endless,     // a chunked body that never ends, until the client goes
        HugeLength,  // a Content-Length of a terabyte, the body never ending
    };

    Kind kind = Status;
    int status = 500;
    int delayMs = 0;
    int count = -1;
    int skip = 0; // matching requests that pass untouched before it applies

    static FakeFault WithStatus(int status);
    static FakeFault Delayed(int ms);
    static FakeFault Hanging();
    static FakeFault CutOff();
    static FakeFault NotJsonBody();
    static FakeFault UndecodableBody();
    static FakeFault EndlessBody();
    static FakeFault HugeContentLength();
    FakeFault Times(int n) const;
    // Lets the first n matching requests through: a fault on a later page.
    FakeFault After(int n) const;
};

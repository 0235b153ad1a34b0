#pragma once

#include <QByteArray>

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
        HugeLength,  // a Content-Length of a terabyte (or `bytes`), the body never ending
        HoldBody,    // the body stops after `bytes` bytes until the test releases it
        WholeBody,   // 200 with the whole body, chunked, whatever range was asked
        HoldRequest, // reading the request's body stops after `bytes` bytes until released
    };

    Kind kind = Status;
    int status = 500;
    int delayMs = 0;
    int count = -1;
    int skip = 0; // matching requests that pass untouched before it applies
    qint64 bytes = 0;
    QByteArray queryItem;   // when set, only requests whose query holds it
    QByteArray headerName;  // when set, only requests whose header of that
    QByteArray headerStart; // name starts with headerStart

    static FakeFault WithStatus(int status);
    static FakeFault Delayed(int ms);
    static FakeFault Hanging();
    static FakeFault CutOff();
    static FakeFault NotJsonBody();
    static FakeFault UndecodableBody();
    static FakeFault EndlessBody();
    static FakeFault HugeContentLength();
    // A Content-Length of so many bytes, the body never ending.
    static FakeFault AnnouncedLength(qint64 bytes);
    // Counted from the first byte the reply sends; FakeService::ReleaseHolds
    // lets every held body go on.
    static FakeFault HoldAfter(qint64 bytes);
    static FakeFault WholeBodyForRange();
    // The request's own body: the handler runs once the test released it and
    // the rest has come, or the client went.
    static FakeFault HoldRequestAfter(qint64 bytes);
    FakeFault Times(int n) const;
    // Lets the first n matching requests through: a fault on a later page.
    FakeFault After(int n) const;
    // Only requests whose query holds this "name=value" item: one part of
    // an upload among its others, say.
    FakeFault Where(const QByteArray &queryItem) const;
    // Only requests whose header of that name starts so: one block's ranges.
    FakeFault WhereHeader(const QByteArray &name, const QByteArray &start) const;
    bool AppliesTo(const QByteArray &query, const QByteArray &header) const;
};

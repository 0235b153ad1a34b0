/*
 * Builds descriptions of injected failures and tells which requests they match. The static makers
 * choose the kind and its figure; Times, After, Where and WhereHeader each return a changed copy,
 * so they can be chained in any order, as in WithStatus(503).After(1).Times(2). Counting requests
 * and carrying out the failure are left to the caller.
 */
#include "FakeFault.h"

#include <QList>

namespace {
FakeFault Make(FakeFault::Kind kind)
{
    FakeFault fault;
    fault.kind = kind;
    return fault;
}
} // namespace

FakeFault FakeFault::WithStatus(int status)
{
    FakeFault fault = Make(Status);
    fault.status = status;
    return fault;
}

FakeFault FakeFault::Delayed(int ms)
{
    FakeFault fault = Make(Delay);
    fault.delayMs = ms;
    return fault;
}

FakeFault FakeFault::Hanging()
{
    return Make(Hang);
}

FakeFault FakeFault::HoldAfter(qint64 bytes)
{
    FakeFault fault = Make(HoldBody);
    fault.bytes = bytes;
    return fault;
}

FakeFault FakeFault::HoldRequestAfter(qint64 bytes)
{
    FakeFault fault = Make(HoldRequest);
    fault.bytes = bytes;
    return fault;
}

FakeFault FakeFault::WholeBodyForRange()
{
    return Make(WholeBody);
}

FakeFault FakeFault::CutOff()
{
    return Make(CutBody);
}

FakeFault FakeFault::NotJsonBody()
{
    return Make(NotJson);
}

FakeFault FakeFault::UndecodableBody()
{
    return Make(Undecodable);
}

FakeFault FakeFault::EndlessBody()
{
    return Make(Endless);
}

FakeFault FakeFault::HugeContentLength()
{
    return Make(HugeLength);
}

FakeFault FakeFault::AnnouncedLength(qint64 bytes)
{
    // Shares its kind with HugeContentLength, which leaves bytes at 0.
    FakeFault fault = Make(HugeLength);
    fault.bytes = bytes;
    return fault;
}

FakeFault FakeFault::Times(int n) const
{
    FakeFault fault = *this;
    fault.count = n;
    return fault;
}

FakeFault FakeFault::After(int n) const
{
    FakeFault fault = *this;
    fault.skip = n;
    return fault;
}

FakeFault FakeFault::Where(const QByteArray &item) const
{
    FakeFault fault = *this;
    fault.queryItem = item;
    return fault;
}

FakeFault FakeFault::WhereHeader(const QByteArray &name, const QByteArray &start) const
{
    FakeFault fault = *this;
    fault.headerName = name;
    fault.headerStart = start;
    return fault;
}

bool FakeFault::AppliesTo(const QByteArray &query, const QByteArray &header) const
{
    // Both conditions must hold, and an unset one passes. Query items are compared whole and
    // undecoded, so "part=1" does not match "part=12". The header passed in must be the value of
    // headerName.
    return (queryItem.isEmpty() || query.split('&').contains(queryItem))
           && (headerName.isEmpty() || header.startsWith(headerStart));
}

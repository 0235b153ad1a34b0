/*
 * Keeps shares in their owner's record, keyed by share code, with each access made through Edit.
 */
#include "FakeShareHelpers.h"

void FakeShareHelpers::AddShare(FakeService &service,
                                qint64 ownerId,
                                const QString &code,
                                FakeShare share)
{
    service.Edit([&](FakeState &state) {
        // Zero means unset. The share came by value, so the caller's object keeps its zero.
        if (share.createTime == 0)
            share.createTime = state.Now();
        // A code already present has its share replaced.
        state.Record(ownerId).shares.insert(code, share);
        return 0;
    });
}

FakeShare
FakeShareHelpers::ShareOf(FakeService &service, qint64 ownerId, const QString &code, bool *found)
{
    return service.Edit([&](FakeState &state) {
        const QMap<QString, FakeShare> &shares = state.Record(ownerId).shares;
        if (found)
            *found = shares.contains(code);
        // An unknown code yields a default FakeShare, so only found tells it from a stored one.
        return shares.value(code);
    });
}

QStringList FakeShareHelpers::ShareCodes(FakeService &service, qint64 ownerId)
{
    return service.Edit([&](FakeState &state) { return state.Record(ownerId).shares.keys(); });
}

#pragma once

#include "testing/fakeservice/FakeService.h"

#include <QString>
#include <QStringList>

// Shares seeded into the fake's state as if the account had made them, and
// read back, for the tests of the share lists.
namespace FakeShareHelpers {
// A share made now on the fake's clock unless its creation time is set.
void AddShare(FakeService &service, qint64 ownerId, const QString &code, FakeShare share);
// The share as the fake holds it; found tells whether it exists.
FakeShare ShareOf(FakeService &service, qint64 ownerId, const QString &code, bool *found = nullptr);
QStringList ShareCodes(FakeService &service, qint64 ownerId);
} // namespace FakeShareHelpers

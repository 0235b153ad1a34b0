#pragma once

#include <QJsonObject>

class FakeService;

// The passport host's list of countries for phone numbers: the common ones
// ("cy") and all others ("all"), each with its dial code, name, two-letter
// code and letter group.
namespace FakeCountries {
// POST passport /app/1.0/windows/1.0/check/countries.
void AddRoutes(FakeService &service);
// The reply's "data".
QJsonObject List();
} // namespace FakeCountries

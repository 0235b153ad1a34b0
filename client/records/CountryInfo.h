#pragma once

#include <QString>

// A country of the phone-number picker.
struct CountryInfo
{
    QString name;        // display name
    int dialCode = 0;    // international dial code, for example 86; 0 means none chosen
    QString countryCode; // two-letter code sent as "country", for example "CN"
};

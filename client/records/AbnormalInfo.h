#pragma once

#include <QString>

// Set while the service demands a security check at the given address.
struct AbnormalInfo
{
    bool abnormal = false;
    QString url;
};

#pragma once

#include <QString>

// A link the service refused when creating offline tasks, with its reason.
struct FailedLink
{
    QString url;
    QString error;
};

#pragma once

#include <QString>

// Told when "auto_shutdown" or "upload_filter" changes.
class SettingManagerObserver
{
public:
    virtual ~SettingManagerObserver() = default;
    virtual void OnSettingChanged(QString key) = 0;
};

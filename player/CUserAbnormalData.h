#pragma once

#include "common/CData.h"

#include <QString>

namespace player {

// Whether the service demands a security check, and the address it named for it.
class CUserAbnormalData : public CData
{
    Q_OBJECT
public:
    void SetUserAbnormal(bool abnormal, const QString &text);
    void GetUserAbnormal(bool *abnormal, QString *text);

private:
    bool m_abnormal = false;
    QString m_text;
};

} // namespace player

#pragma once

#include <QString>
#include <QtGlobal>

// The details of one share as the service describes it before it is shown:
// who shared it, how long its access code is and in what state it is.
struct ShareSnapInfo
{
    QString user_id;
    QString user_name;
    QString face;
    QString receive_code;
    int recvcode_len = 0;
    QString share_title;
    qint64 expire_time = -1; // 0 or less: no end
    int share_state = 0;
    QString forbid_reason;
    bool have_vio_file = false;
    bool can_global_appeal = false;
    QString snap_id;
};

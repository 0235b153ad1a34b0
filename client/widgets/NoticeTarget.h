#pragma once

#include <QString>

// A page or dialog that shows a notice in its own toast.
class NoticeTarget
{
public:
    virtual ~NoticeTarget() = default;
    // type is the toast's kind (CTipWindow::SetText).
    virtual void OnNotifyMessage(QString msg, int type) = 0;
};

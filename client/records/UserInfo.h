#pragma once

#include <QString>

// The signed-in account's record.
struct UserInfo
{
    QString userId;
    QString userName;
    QString faceUrl;
    int vipMark = 0;
    qint64 vipExpire = 0;
    QString mobile;
    // Set once an information reply has told the phone: before that (the
    // sign-in's record, a refused or unanswered read) an empty mobile says
    // nothing about it.
    bool mobileKnown = false;
    // True until the login reply says the account has bound a phone.
    bool bindMobile = true;
    QString spaceTotal;
    QString spaceUsed;
    double spaceUsedRatio = 0;
    qint64 spaceRemain = 0;
    QString userKey;
    qint64 userKeyTime = 0;
};

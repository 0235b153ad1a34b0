#pragma once

#include <QByteArray>
#include <QString>

// A QR-code sign-in in progress.
struct QrcodeInfo
{
    int state = -1; // -1 no usable code, 1 a code is shown and polled
    int status = 0; // 0 waiting, 1 scanned, 2 confirmed, 3 signed in, <0 invalid or failed
    QString message;
    QString uid;
    int time = 0;
    QString sign;
    QString qrcode;
    QString bindCode;
    QByteArray image;
};

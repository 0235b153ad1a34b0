#pragma once

#include "client/login/QrcodeLoginWidget.h"
#include "client/widgets/ImageButton.h"
#include "common/widgets/CheckButton.h"

#include <QLabel>

// The QR-code half of the login window's form, in the form's places, for tests
// and the gallery. Header only: its users link the client library.
struct QrcodeForm
{
    QrcodeLoginWidget *widget_qrcode = nullptr;
    QLabel *scanstatus = nullptr;
    ImageButton *qrcodeimg = nullptr;
    CheckButton *qrauto_login = nullptr;

    // Builds the panel and its children under parent; Init is left to the caller.
    explicit QrcodeForm(QWidget *parent = nullptr)
    {
        widget_qrcode = new QrcodeLoginWidget(parent);
        widget_qrcode->resize(250, 221);
        scanstatus = new QLabel(widget_qrcode);
        scanstatus->setGeometry(0, 20, 250, 24);
        scanstatus->setAlignment(Qt::AlignCenter);
        qrcodeimg = new ImageButton(widget_qrcode);
        qrcodeimg->setGeometry(55, 50, 140, 140);
        qrcodeimg->setStyleSheet(
            QStringLiteral("border:1px solid #dedede;\nborder-radius:4px;\npadding:2px;"));
        qrcodeimg->setFrameShape(QFrame::Box);
        qrcodeimg->setFrameShadow(QFrame::Sunken);
        qrcodeimg->setScaledContents(true);
        qrauto_login = new CheckButton(widget_qrcode);
        qrauto_login->setGeometry(62, 200, 120, 20);
        qrauto_login->setFocusPolicy(Qt::NoFocus);
        qrauto_login->setText(QStringLiteral("下次自动登录"));
    }
};

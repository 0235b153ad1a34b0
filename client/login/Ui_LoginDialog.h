/*
 * Gives the login window one flat set of child pointers, filled through setupUi and read by
 * whatever holds the form. The pointers have no initialisers, so setupUi must come before any use
 * of them. The class declares no destructor: destroying the form deletes no widget.
 */
#pragma once

#include <QtGlobal>

// Only pointers to these types are held here, so their names suffice; a source file that calls
// into one of them needs that widget's own header.
class AccountLoginWidget;
class CheckButton;
class CustomButton;
class ImageButton;
class QFrame;
class QLabel;
class QMainWindow;
class QPushButton;
class QWidget;
class QrcodeLoginWidget;
class myLineEditWithWarning;

// The login window's form. The window owns it; the two panels receive it
// whole and reach the children they drive by these names.
class Ui_LoginDialog
{
public:
    QWidget *centralwidget;
    QrcodeLoginWidget *widget_qrcode;
    QLabel *scanstatus;
    QLabel *scantip;
    ImageButton *qrcodeimg;
    CheckButton *qrauto_login;
    AccountLoginWidget *widget_account;
    QFrame *line_pwd;
    QFrame *line_user;
    CheckButton *rememberpwd;
    QWidget *widget_phone;
    QLabel *iphonecode;
    QFrame *line_iphone;
    myLineEditWithWarning *lineEdit_iphone;
    QWidget *widget_verifycode;
    QLabel *verifycode;
    myLineEditWithWarning *lineEdit_verifycode;
    CustomButton *btn_verifycode;
    QWidget *widget_password;
    QLabel *password;
    myLineEditWithWarning *lineEdit_password;
    CheckButton *showclearpwd;
    CustomButton *btn_user;
    QLabel *user;
    QLabel *accounttip;
    myLineEditWithWarning *lineEdit_user;
    QWidget *widget_signin;
    QPushButton *msglogin;
    QPushButton *registeraccount;
    QPushButton *signin;
    QPushButton *forgetpasswd;
    QFrame *line_signin_left;
    QFrame *line_signin_right;
    QLabel *msglogin_tip;
    CustomButton *account_neterror;
    QLabel *label_protocol;
    QFrame *line_protocol_left;
    QFrame *line_protocol_right;
    CheckButton *check_protocol;

    void setupUi(QMainWindow *LoginDialog);
    void retranslateUi(QMainWindow *LoginDialog);

private:
    void SetupQrcodePanel(QWidget *window);
    void SetupAccountPanel(QWidget *window);
    // The steps without a window parameter can find their parent widgets only through the members,
    // so those must be assigned before such a step runs.
    void SetupAccountRows();
    void SetupPhoneRow();
    void SetupCodeAndPasswordRows();
    void SetupSigninRow();
    void SetupAgreementRow(QWidget *window);
    void RaiseAccountChildren();
};

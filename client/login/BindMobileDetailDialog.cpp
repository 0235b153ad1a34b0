/*
 * Builds and runs the dialog that ties a phone number to the signed-in account. The user requests
 * an SMS code for the number, then confirms with the code and, when no digest was handed in, a
 * typed password. The code request may be answered by a demand for a captcha or for a new signing
 * key; the dialog emits a signal to itself for either and repeats the request from the slot. Flags
 * shared by these handlers limit the repeats, and an error number of -1 means that none was
 * received. A successful bind writes the phone number into the shared user data and accepts the
 * dialog.
 */
#include "BindMobileDetailDialog.h"

#include "ChineseVerifyDialog.h"
#include "LoginSign.h"
#include "PassportRequests.h"
#include "SmsCountdown.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/records/CountryInfo.h"
#include "client/records/LoginInfo.h"
#include "client/records/UserInfo.h"
#include "client/widgets/CScrollTexLabel.h"
#include "client/widgets/CustomButton.h"
#include "client/widgets/FormChild.h"
#include "client/widgets/TextMeasures.h"
#include "client/widgets/TriangleTip.h"
#include "client/widgets/myLineEditWithWarning.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/widgets/CheckButton.h"
#include "selectcountrydialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
constexpr int kWidth = 477;
constexpr int kHeight = 315;
// These error numbers steer the handlers: the first two start a follow-up step of the code
// request, the next two choose the field that carries the warning after a bind.
constexpr int kCaptchaNeeded = 40103000;
constexpr int kSignReload = 40101042;
constexpr int kWrongCode = 40101019;
constexpr int kWrongPassword = 40107009;
const QString kBindPath = QStringLiteral("/app/1.0/windows/1.0/user/bind_mobile");
// The placeholder takes the field's border rule, so "border:none;" yields
// QLineEdit{padding:2px;color:#555555;border:none;}.
const QString kEditStyle = QStringLiteral("QLineEdit{padding:2px;color:#555555;%1}");

QWidget *BorderedBox(QWidget *parent, const char *name, QRect geometry)
{
    auto *box = MakeFormChild<QWidget>(parent, name, geometry);
    // The rule is tied to the object name so that the border is drawn on the box alone and not on
    // the edits and labels inside it.
    box->setStyleSheet(QStringLiteral("#%1{border:1px solid #f0f0f0;border-radius:2px;}")
                           .arg(QLatin1String(name)));
    return box;
}

QLabel *RowLabel(QWidget *parent, const char *name, QRect geometry, const QString &text)
{
    auto *label = MakeFormChild<QLabel>(parent, name, geometry);
    label->setText(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The line edits add the program's context-menu look to their own.
void StyleEdit(myLineEditWithWarning *edit, const QString &border)
{
    QString menuStyle;
    DataCenter::GetInstance()->GetMenuStyle(&menuStyle);
    // The menu style is appended after the substitution, so a percent sign in it is never taken
    // for a placeholder.
    edit->setStyleSheet(kEditStyle.arg(border) + menuStyle);
}

// Removes white space inside the text as well as at its ends: "12 34" becomes "1234". The copy is
// needed because remove() changes the string in place.
QString WithoutBlanks(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return QString(text).remove(blanks);
}
} // namespace

// A non-empty password must already be a digest: on_confirm_clicked sends it as it stands and
// hashes only what is typed in the password row.
BindMobileDetailDialog::BindMobileDetailDialog(QWidget *parent, QString password, bool notice)
    : CBaseDialog(parent)
    , m_password(password)
{
    SetTitle(QStringLiteral("绑定手机"));
    // The form comes first, because the countdown, the password row handling and the connection by
    // name below all use its children.
    BuildForm();
    m_warningTip = new TriangleTip(this, true);
    m_warningTip->hide();
    m_countdown = new SmsCountdown(m_codeButton, this);
    // With a digest at hand the password row is not needed and the button moves up into its place:
    // the row's y of 190 gives a button at 200, and 200 + 30 + 50 gives a height of 280 instead of
    // 315.
    if (!m_password.isEmpty()) {
        m_passwordRow->hide();
        m_confirm->move(m_confirm->x(), m_passwordRow->y() + 10);
        setFixedSize(kWidth, m_confirm->y() + m_confirm->height() + 50);
    } else {
        setFixedSize(kWidth, kHeight);
    }
    m_notice->SetScrollText(
        notice ? QStringLiteral("     绑定手机后下次可以用手机号码登录。")
               : QStringLiteral("     应《中华人民共和国网络安全法》第二十四条要求，使用互联网服务"
                                "需进行账号实名，为保障Vyn账号的正常使用，请绑定手机。"));
    // Both signals stay within this thread, so the slot runs inside the emit and has finished
    // before the emitting handler goes on. slot_sign_reload relies on this for its flag.
    connect(this,
            &BindMobileDetailDialog::signal_chinese_verfy,
            this,
            &BindMobileDetailDialog::slot_chinese_verify);
    connect(this,
            &BindMobileDetailDialog::signal_sign_reload,
            this,
            &BindMobileDetailDialog::slot_sign_reload);
    // Binds the on_<name>_clicked slots to children by object name, so it must follow BuildForm.
    // Renaming a child without its slot silently cuts the connection.
    QMetaObject::connectSlotsByName(this);
    LayoutPhoneRow();
    LayoutTitleBar();
    m_phoneEdit->setFocus();
}

void BindMobileDetailDialog::BuildForm()
{
    BuildNotice();
    BuildPasswordRow();
    BuildPhoneRow();
    BuildCodeRow();
    m_confirm = MakeFormChild<QPushButton>(this, "confirm", {80, 240, 331, 30});
    m_confirm->setText(QStringLiteral("绑定手机"));
    // Click focus keeps the button out of the Tab order.
    m_confirm->setFocusPolicy(Qt::ClickFocus);
    m_confirm->setStyleSheet(
        QStringLiteral("QPushButton{border-radius:4px;background-color:#2777f8;color:#ffffff;}"
                       "QPushButton:hover,QPushButton:focus{background-color:#2666e3;}"));
}

void BindMobileDetailDialog::BuildNotice()
{
    m_noticeBand = MakeFormChild<QWidget>(this, "widget", {1, 40, 475, 30});
    m_noticeBand->setStyleSheet(QStringLiteral("#widget{background-color:#ffe296;}"));
    m_notice = MakeFormChild<CScrollTexLabel>(m_noticeBand, "tip", {20, 0, 437, 30});
    m_notice->setStyleSheet(QStringLiteral("#tip{background:transparent;}"));
}

void BindMobileDetailDialog::BuildPasswordRow()
{
    m_passwordRow = MakeFormChild<QWidget>(this, "widget_password", {0, 190, 471, 28});
    // The row starts on the dialog's frame, which it must not paint over.
    m_passwordRow->setStyleSheet(QStringLiteral("#widget_password{background:transparent;}"));
    RowLabel(m_passwordRow, "password", {60, 5, 80, 17}, QStringLiteral("登录密码："));
    QWidget *box = BorderedBox(m_passwordRow, "widget_sub_password", {140, 0, 271, 28});
    m_showPassword = MakeFormChild<CheckButton>(box, "showclearpwd", {250, 8, 15, 11});
    m_showPassword->SetSelectImage(QStringLiteral("chakan"));
    m_showPassword->SetUnselectImage(QStringLiteral("passwordhide"));
    // One pixel is left free at the left, top and bottom (26 of 28 in height), otherwise the edit
    // would cover the border of its box.
    m_passwordEdit
        = MakeFormChild<myLineEditWithWarning>(box, "lineEdit_password", {1, 1, 246, 26});
    m_passwordEdit->setPlaceholderText(QStringLiteral("密码"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setContextMenuPolicy(Qt::NoContextMenu);
    StyleEdit(m_passwordEdit, QStringLiteral("border:none;"));
}

void BindMobileDetailDialog::BuildPhoneRow()
{
    RowLabel(this, "iphone", {60, 100, 80, 26}, QStringLiteral("手机号："));
    QWidget *box = BorderedBox(this, "widget_iphone", {140, 100, 271, 28});
    m_phoneCode = MakeFormChild<QLabel>(box, "iphonecode", {1, 1, 26, 26});
    m_phoneCode->setText(QStringLiteral("+86"));
    m_phoneCode->setStyleSheet(QStringLiteral("color:#555555;"));
    m_phoneLine = MakeFormChild<QFrame>(box, "line_iphone", {26, 9, 1, 10});
    m_phoneLine->setFrameShape(QFrame::VLine);
    m_phoneLine->setStyleSheet(QStringLiteral("border:1px solid rgb(226, 230, 230);"));
    m_phoneEdit = MakeFormChild<myLineEditWithWarning>(box, "lineEdit_iphone", {28, 1, 189, 26});
    m_phoneEdit->setPlaceholderText(QStringLiteral("手机号"));
    // Lets only digits be typed. The pattern also matches an empty field, which is why GetPhone
    // has to test for that itself.
    m_phoneEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*$")), this));
    StyleEdit(m_phoneEdit, QStringLiteral("border:none;"));
    m_country = MakeFormChild<CustomButton>(box, "btn_user", {220, 1, 50, 26});
    m_country->SetText(QStringLiteral("中国"));
    m_country->SetIcon(QStringLiteral("up_unselect"));
    m_country->setLayoutDirection(Qt::RightToLeft);
    m_country->setFocusPolicy(Qt::ClickFocus);
}

void BindMobileDetailDialog::BuildCodeRow()
{
    RowLabel(this, "verifycode", {60, 145, 80, 26}, QStringLiteral("验证码："));
    m_codeEdit
        = MakeFormChild<myLineEditWithWarning>(this, "lineEdit_verifycode", {140, 145, 123, 26});
    m_codeEdit->setPlaceholderText(QStringLiteral("验证码"));
    StyleEdit(m_codeEdit, QStringLiteral("border:1px solid #f0f0f0;border-radius:2px;"));
    m_codeButton = MakeFormChild<CustomButton>(this, "btn_verifycode", {269, 145, 141, 26});
    m_codeButton->SetText(QStringLiteral("免费获取验证码"));
    m_codeButton->SetTextColor(QColor(39, 119, 248), QColor(38, 102, 227));
    m_codeButton->setFocusPolicy(Qt::ClickFocus);
}

// Fits the row to the current country name and dial code, from the outside in: the country button
// and the code label get their widths first, and the number edit takes what is left. Needed again
// after each change of country.
void BindMobileDetailDialog::LayoutPhoneRow()
{
    // The right edge is taken before the width changes, so the button grows to the left: from 220
    // + 50 = 270, a new width of 60 puts it at 210.
    const int right = m_country->x() + m_country->width();
    m_country->AdjustWidth();
    m_country->move(right - m_country->width(), m_country->y());
    // Text 25 pixels wide gives a label of 30, and text of 10 is held at the minimum of 20. With
    // 30, the line lands at 1 + 30 + 1 = 32 and the edit at 34; a button at 210 then leaves the
    // edit 174 wide.
    m_phoneCode->setFixedWidth(
        qMax(20, GetTextWidthWithFont(m_phoneCode->font(), m_phoneCode->text()) + 5));
    m_phoneLine->move(m_phoneCode->x() + m_phoneCode->width() + 1, m_phoneLine->y());
    m_phoneEdit->move(m_phoneLine->x() + m_phoneLine->width() + 1, m_phoneEdit->y());
    m_phoneEdit->setFixedWidth(m_country->x() - 2 - m_phoneEdit->x());
}

// ---- Fields ----

void BindMobileDetailDialog::ClearWarnings()
{
    for (myLineEditWithWarning *field : {m_passwordEdit, m_phoneEdit, m_codeEdit})
        field->ShowWarning(false);
    // The fields share one tip, so a single hide is enough, and a new warning takes the tip over
    // from the previous field.
    m_warningTip->hide();
}

void BindMobileDetailDialog::ShowFieldWarning(myLineEditWithWarning *field, const QString &text)
{
    field->ShowWarningTip(m_warningTip, text);
}

bool BindMobileDetailDialog::GetPhone(QString *phone)
{
    *phone = WithoutBlanks(m_phoneEdit->text());
    if (!phone->isEmpty())
        return true;
    ShowFieldWarning(m_phoneEdit, QStringLiteral("请输入手机号"));
    return false;
}

bool BindMobileDetailDialog::GetVerifyCode(QString *code)
{
    *code = WithoutBlanks(m_codeEdit->text());
    if (!code->isEmpty())
        return true;
    ShowFieldWarning(m_codeEdit, QStringLiteral("请输入您的验证码"));
    return false;
}

void BindMobileDetailDialog::on_showclearpwd_clicked()
{
    m_passwordEdit->setEchoMode(m_showPassword->IsChecked() ? QLineEdit::Normal
                                                            : QLineEdit::Password);
}

void BindMobileDetailDialog::on_btn_user_clicked()
{
    ClearWarnings();
    selectcountrydialog picker(this, 3, m_countryCode);
    if (picker.exec() != QDialog::Accepted)
        return;
    CountryInfo country;
    picker.GetSelection(&country);
    // A dial code of zero means no usable country, and the former choice stays in force.
    if (country.dialCode == 0)
        return;
    m_country->SetText(country.name);
    m_phoneCode->setText(QLatin1Char('+') + QString::number(country.dialCode));
    // The country code goes into both requests as a field of its own, while the dial code is only
    // displayed and is not put before the number. Name, dial code and country code must therefore
    // change together.
    m_countryCode = country.countryCode;
    LayoutPhoneRow();
}

// ---- SMS code ----

void BindMobileDetailDialog::on_btn_verifycode_clicked()
{
    ClearWarnings();
    QString phone;
    if (!GetPhone(&phone))
        return;
    // The countdown starts ahead of the request and simply runs on when the code was sent; a
    // failure has to stop it again, before the error is sorted out.
    m_countdown->Start();
    int errNo = -1;
    QString message;
    if (SendSmsCode(phone, QString(), &errNo, &message))
        return;
    m_countdown->Stop();
    if (errNo == -1)
        return;
    // Each follow-up is taken only while its flag is clear. A second captcha demand, or a key
    // refused during a reload, ends as a warning instead of a loop.
    if (errNo == kCaptchaNeeded && !m_captchaShown)
        emit signal_chinese_verfy();
    else if (errNo == kSignReload && !m_reloadingKey)
        emit signal_sign_reload();
    else
        ShowFieldWarning(m_phoneEdit, message);
}

// Returns true when the reply reports success. If the transfer itself fails, only the message is
// set and errNo keeps the caller's value, so callers preset it to -1. The captcha answer goes in
// code, which is empty on the first try.
bool BindMobileDetailDialog::SendSmsCode(const QString &mobile,
                                         const QString &code,
                                         int *errNo,
                                         QString *message)
{
    const QString form
        = PassportRequests::SmsCodeForm(mobile, m_countryCode, QStringLiteral("bind_mobile"), code);
    QByteArray reply;
    const int result
        = PassportRequests::Send(QString::fromLatin1(PassportRequests::kSmsCodePath), form, &reply);
    // The reply may carry session cookies: its size is enough for the log.
    Logger::GetInstance()->Write(
        LOG_DEBUG, "account login SendaTextMessage response: %d bytes", int(reply.size()));
    if (result != 0) {
        *message = QStringLiteral("网络异常，请稍后再试！");
        return false;
    }
    return PassportRequests::ParseBindReply(reply, QStringLiteral("error"), errNo, message);
}

// ---- Captcha and key reload ----

void BindMobileDetailDialog::slot_chinese_verify()
{
    if (m_captchaShown)
        return;
    // Set before the dialog opens and not cleared when it closes, so the captcha is offered once
    // in the life of this dialog.
    m_captchaShown = true;
    m_captchaDialog = new ChineseVerifyDialog(this, 0);
    connect(m_captchaDialog,
            &ChineseVerifyDialog::signal_get_result,
            this,
            &BindMobileDetailDialog::slot_chinese_result);
    // While exec() runs, slot_chinese_result sends the request with the captcha answer and leaves
    // its outcome in m_lastErrno, which is read below.
    if (m_captchaDialog->exec() != QDialog::Accepted)
        return;
    if (m_lastErrno == -1)
        m_countdown->Start();
    else if (m_lastErrno == kSignReload)
        emit signal_sign_reload();
    else
        ShowFieldWarning(m_phoneEdit, QString());
}

void BindMobileDetailDialog::slot_chinese_result(QString code, int)
{
    QString phone;
    if (!GetPhone(&phone))
        return;
    // Cleared first, because a failed transfer would otherwise leave the number of an earlier
    // attempt to be acted on.
    m_lastErrno = -1;
    QString message;
    const bool sent = SendSmsCode(phone, code, &m_lastErrno, &message);
    // A demand for a new key is passed on as accepted too, since slot_chinese_verify deals with it
    // only after the captcha dialog ends as accepted.
    const bool accepted = sent || m_lastErrno == kCaptchaNeeded || m_lastErrno == kSignReload;
    m_captchaDialog->slot_get_result(accepted, message);
}

void BindMobileDetailDialog::slot_sign_reload()
{
    // One reload per request: a key the service refuses again is an error to show.
    m_reloadingKey = true;
    // The reload must come before the repeat, and the flag must stay set until the repeat returns,
    // as its error is handled inside that call.
    LoginSign::GetInstance()->Reload();
    on_btn_verifycode_clicked();
    m_reloadingKey = false;
}

// ---- Binding ----

void BindMobileDetailDialog::on_confirm_clicked()
{
    ClearWarnings();
    QString phone;
    QString code;
    // The test stops at the first empty field, so one warning shows at a time.
    if (!GetPhone(&phone) || !GetVerifyCode(&code))
        return;
    QString digest = m_password;
    if (digest.isEmpty()) {
        // The password is taken exactly as typed, unlike the phone number and the code: stripping
        // blanks would change its digest.
        const QString typed = m_passwordEdit->text();
        if (typed.isEmpty()) {
            ShowFieldWarning(m_passwordEdit, QStringLiteral("请输入您的密码"));
            return;
        }
        digest = PassportRequests::PasswordDigest(typed);
    }
    int errNo = -1;
    QString message;
    if (PostBindMobile(phone, code, digest, &errNo, &message)) {
        UserInfo user;
        // The record is read, changed and written back whole, so the user's other data survives
        // the update.
        DataCenter::GetInstance()->GetUserInfo(&user);
        user.mobile = phone;
        user.bindMobile = false;
        DataCenter::GetInstance()->SetUserInfo(user, false, false);
        accept();
        return;
    }
    if (message.isEmpty())
        message = QStringLiteral("绑定手机失败！");
    // Errors without a field of their own, a failed transfer among them, are shown at the phone
    // number.
    myLineEditWithWarning *field = m_phoneEdit;
    if (errNo == kWrongCode)
        field = m_codeEdit;
    else if (errNo == kWrongPassword)
        field = m_passwordEdit;
    ShowFieldWarning(field, message);
}

bool BindMobileDetailDialog::PostBindMobile(
    const QString &mobile, const QString &code, const QString &digest, int *errNo, QString *message)
{
    Infor trace(LOG_DEBUG, "BindMobileDetailDialog::PostBindMobile");
    const QString form = Requester::FormText({{QStringLiteral("mobile"), mobile},
                                              {QStringLiteral("country"), m_countryCode},
                                              {QStringLiteral("code"), code},
                                              {QStringLiteral("passwd"), digest},
                                              {QStringLiteral("device"), GetHostName()},
                                              {QStringLiteral("device_id"), GetMachineId(true)}});
    // The cookies of the stored login go with this request, unlike the SMS code request, so the
    // login data must be in place before the dialog is used.
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    QByteArray reply;
    const int result = PassportRequests::Send(kBindPath, form, &reply, login.cookies);
    Logger::GetInstance()->Write(
        LOG_DEBUG, "BindMobileDetailDialog::PostBindMobile response: %d bytes", int(reply.size()));
    if (result != 0) {
        *message = QStringLiteral("网络异常,请稍后再试！");
        return false;
    }
    // As with the SMS code, errNo is filled in only from a parsed reply; after a failed transfer
    // it still holds the caller's -1.
    if (PassportRequests::ParseBindReply(reply, QStringLiteral("message"), errNo, message))
        return true;
    Logger::GetInstance()->Write(
        LOG_INFO,
        "BindMobileDetailDialog::ParseBindMobileResponse failed! error is %s",
        message->toUtf8().constData());
    return false;
}

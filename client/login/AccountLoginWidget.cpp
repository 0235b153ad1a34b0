/*
 * Runs the sign-in panel: a password with an account name or a phone number, or a phone number
 * with an SMS code. An attempt checks its fields, sends a request through PassportRequests and
 * leaves the outcome in m_lastError; HandleLoginError turns that into a captcha, a two-step
 * dialog, a key reload or a tip at a field, and login_success ends the path. The form in use is
 * read from which rows are hidden. m_savedPasswordHash, when set, replaces what the password field
 * holds. Init must come first, since it sets the form the other methods work on.
 */
#include "AccountLoginWidget.h"

#include "AccountLoginView.h"
#include "ChineseVerifyDialog.h"
#include "LoginSign.h"
#include "PassportRequests.h"
#include "SmsCountdown.h"
#include "Ui_LoginDialog.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "client/widgets/CustomButton.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/TextMeasures.h"
#include "client/widgets/TriangleTip.h"
#include "client/widgets/myLineEditWithWarning.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"
#include "common/widgets/CheckButton.h"
#include "selectcountrydialog.h"
#include "twosteplogindialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
// The button's text doubles as the busy flag: on_signin_clicked returns at once while it reads
// kSigningIn, so the text must be put back before another attempt can start.
const QString kSigningIn = QStringLiteral("登录中");
const QString kSignIn = QStringLiteral("登录");
const QString kResend = QStringLiteral("重新获取验证码");
// The codes that HandleLoginError answers with the captcha dialog.
constexpr int kCaptchaCodes[] = {40101002, 40103000, 40101004};
constexpr int kTwoStep = 40101010;
constexpr int kSignReload = 40101042;
constexpr int kCodeNotSent = 40103004;
// How many characters of a remembered digest fill the password field, so that it looks filled in.
constexpr int kPlaceholderLength = 8;

bool IsCaptchaCode(int code)
{
    return std::find(std::begin(kCaptchaCodes), std::end(kCaptchaCodes), code)
           != std::end(kCaptchaCodes);
}

// The validator matches the whole text even without anchors: "[0-9]+$", as GetAccount passes it,
// refuses "a12". A text that is merely a possible beginning comes back as Intermediate and counts
// as refused.
bool Accepts(const QString &pattern, QString text)
{
    QRegularExpressionValidator validator{QRegularExpression(pattern)};
    int position = 0;
    return validator.validate(text, position) == QValidator::Acceptable;
}

bool IsEmail(const QString &text)
{
    return Accepts(
        QStringLiteral(R"(^([a-zA-Z0-9_\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|)"
                       R"((([a-zA-Z0-9\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})$)"),
        text);
}

// Mainland numbers have 11 digits and start with 1 and 3 to 9; elsewhere the
// service takes 5 to 15 digits.
bool IsPhoneNumber(const QString &text, const QString &country)
{
    // An empty country counts as mainland, which is how GetAccount asks about a name typed without
    // a country.
    if (country.isEmpty() || country == QLatin1String("CN"))
        return Accepts(QStringLiteral("^1[3-9][0-9]{9}$"), text);
    return Accepts(QStringLiteral("^[0-9]{5,15}$"), text);
}

QString WithoutBlanks(const QString &text)
{
    // Blanks inside the text go as well: "1 23 4" becomes "1234". Being static, the pattern is
    // compiled once.
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return QString(text).remove(blanks);
}
} // namespace

AccountLoginWidget::AccountLoginWidget(QWidget *parent)
    : QWidget(parent)
{
    // Direct connections: an emit in HandleLoginError returns after the handler has run to its
    // end, its modal dialog included.
    connect(this,
            &AccountLoginWidget::signal_two_step_verfy,
            this,
            &AccountLoginWidget::slot_two_step_verify,
            Qt::DirectConnection);
    connect(this,
            &AccountLoginWidget::signal_chinese_verfy,
            this,
            &AccountLoginWidget::slot_chinese_verify,
            Qt::DirectConnection);
    connect(this,
            &AccountLoginWidget::signal_sign_reload,
            this,
            &AccountLoginWidget::slot_sign_reload,
            Qt::DirectConnection);
}

void AccountLoginWidget::Init(Ui_LoginDialog *form)
{
    m_form = form;
    // The tips point at fields and at the agreement row below this panel, so
    // they live on the whole window to be seen there.
    m_warningTip = new TriangleTip(form->centralwidget, true);
    m_warningTip->hide();
    m_agreementTip = new TriangleTip(form->centralwidget, false);
    m_agreementTip->hide();
    m_countdown = new SmsCountdown(form->btn_verifycode, this);
    // The panel starts in the account form. IsSmsMode and IsAccountForm read these two hidden
    // flags, so hiding or showing either row changes the mode.
    form->widget_phone->hide();
    form->widget_verifycode->hide();
    setTabOrder(form->lineEdit_user, form->lineEdit_password);
    setTabOrder(form->lineEdit_iphone, form->lineEdit_password);
    setTabOrder(form->lineEdit_iphone, form->lineEdit_verifycode);
    SetupChildren();
    // Built once. The view's constructor already sends UserSelected to OnUserSelected, before
    // m_accountView is assigned, so that slot may use m_form but not m_accountView.
    if (!m_accountView) {
        m_accountView = new AccountLoginView(this, 100);
        // mapTo turns the field's corner into this panel's coordinates, since the field may sit
        // inside a nested widget. This panel has to be one of its ancestors.
        const QPoint corner
            = form->lineEdit_user->mapTo(this, form->lineEdit_user->rect().bottomLeft());
        m_accountView->move(corner);
        m_accountView->setFixedWidth(form->lineEdit_user->width());
        // Called by hand because a hidden widget gets its resize event only when it is about to be
        // shown.
        m_accountView->LayoutList();
        m_accountView->hide();
    }
    form->lineEdit_user->setFocus();
    // Connected after the saved account has been filled in, so those first text changes run none
    // of the slots.
    ConnectChildren();
}

void AccountLoginWidget::SetupChildren()
{
    Ui_LoginDialog *form = m_form;
    DataCenter *center = DataCenter::GetInstance();
    const auto pixmap = [center](const char *name) {
        QPixmap *image = nullptr;
        center->GetPixmap(QString::fromLatin1(name), &image, false);
        return *image;
    };
    form->user->setPixmap(pixmap("Account"));
    form->password->setPixmap(pixmap("password"));
    form->verifycode->setPixmap(pixmap("verify_code"));
    form->btn_user->SetMaxWidth(80);
    form->btn_user->SetIcon(QStringLiteral("up_select"));
    form->btn_user->setLayoutDirection(Qt::RightToLeft);
    form->btn_user->AdjustWidth();
    form->rememberpwd->SetSelectImage(QStringLiteral("check_dan2"));
    form->rememberpwd->SetUnselectImage(QStringLiteral("check_dan"));
    form->rememberpwd->AdjustWidth();
    form->showclearpwd->SetSelectImage(QStringLiteral("chakan"));
    form->showclearpwd->SetUnselectImage(QStringLiteral("passwordhide"));
    form->msglogin_tip->hide();
    form->account_neterror->hide();
    form->account_neterror->SetIcon(QStringLiteral("Warning"));
    form->account_neterror->SetHideBorder(true);
    form->account_neterror->AdjustWidth();
    form->account_neterror->SetTextColor(Qt::red, Qt::red);
    // Centred after AdjustWidth, as the position depends on the final width.
    form->account_neterror->move((width() - form->account_neterror->width()) / 2,
                                 form->account_neterror->y());
    for (QWidget *link : {form->signin, form->msglogin, form->registeraccount, form->forgetpasswd})
        link->setCursor(Qt::PointingHandCursor);
    // Keeps anything but digits out while typing. The length depends on the country and is left to
    // GetPhone, which runs on submit.
    form->lineEdit_iphone->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*$")), this));
    QString menuStyle;
    center->GetMenuStyle(&menuStyle);
    for (QLineEdit *edit : {static_cast<QLineEdit *>(form->lineEdit_user),
                            static_cast<QLineEdit *>(form->lineEdit_iphone),
                            static_cast<QLineEdit *>(form->lineEdit_verifycode)}) {
        edit->setStyleSheet(
            menuStyle
            + QStringLiteral("QLineEdit{border:0px solid #dedede;border-radius:4px;padding:2px;}"));
    }
}

void AccountLoginWidget::ConnectChildren()
{
    // The slots have the on_object_signal names that Qt's connectSlotsByName looks for, yet they
    // are connected here by pointer. Using both ways for one slot would run it twice per signal.
    Ui_LoginDialog *form = m_form;
    using W = AccountLoginWidget;
    connect(form->signin, &QPushButton::clicked, this, &W::on_signin_clicked);
    connect(form->btn_user, &QPushButton::clicked, this, &W::on_btn_user_clicked);
    connect(form->showclearpwd, &CheckButton::clicked, this, &W::on_showclearpwd_clicked);
    connect(form->btn_verifycode, &QPushButton::clicked, this, &W::on_btn_verifycode_clicked);
    connect(form->msglogin, &QPushButton::clicked, this, &W::on_msglogin_clicked);
    connect(form->registeraccount, &QPushButton::clicked, this, &W::on_registeraccount_clicked);
    connect(form->forgetpasswd, &QPushButton::clicked, this, &W::on_forgetpasswd_clicked);
    connect(form->check_protocol, &CheckButton::clicked, this, &W::on_check_protocol_clicked);
    connect(form->lineEdit_user, &QLineEdit::textChanged, this, &W::on_lineEdit_user_textChanged);
    connect(
        form->lineEdit_user, &myLineEditWithWarning::focusIn, this, &W::on_lineEdit_user_focusIn);
    connect(
        form->lineEdit_user, &myLineEditWithWarning::focusOut, this, &W::on_lineEdit_user_focusOut);
    connect(form->lineEdit_user,
            &QLineEdit::editingFinished,
            this,
            &W::on_lineEdit_user_editingFinished);
    connect(form->lineEdit_password,
            &QLineEdit::textChanged,
            this,
            &W::on_lineEdit_password_textChanged);
    connect(
        form->lineEdit_password, &QLineEdit::textEdited, this, &W::on_lineEdit_password_textEdited);
    connect(
        form->lineEdit_iphone, &QLineEdit::textChanged, this, &W::on_lineEdit_iphone_textChanged);
    connect(form->lineEdit_verifycode,
            &QLineEdit::textChanged,
            this,
            &W::on_lineEdit_verifycode_textChanged);
}

bool AccountLoginWidget::IsSmsMode() const
{
    // isHidden tells the row's own flag; isVisible would also be false while the window itself is
    // not on screen.
    return !m_form->widget_verifycode->isHidden();
}

bool AccountLoginWidget::IsAccountForm() const
{
    // The panel has three forms: the account name with both rows hidden, phone and password with
    // the phone row alone, and SMS with both rows shown. True here therefore means password
    // sign-in by account name.
    return m_form->widget_phone->isHidden();
}

void AccountLoginWidget::ResetSignInState()
{
    // A successful sign-in leaves the button at kSigningIn, where it refuses clicks; this makes it
    // usable again.
    m_form->signin->setText(kSignIn);
    m_countdown->Stop();
}

// ---- Input checks ----

void AccountLoginWidget::ClearWarnings()
{
    m_form->account_neterror->hide();
    for (myLineEditWithWarning *field : {m_form->lineEdit_user,
                                         m_form->lineEdit_password,
                                         m_form->lineEdit_iphone,
                                         m_form->lineEdit_verifycode}) {
        field->ShowWarning(false);
    }
    m_warningTip->hide();
}

void AccountLoginWidget::ShowFieldWarning(myLineEditWithWarning *field, const QString &text)
{
    field->ShowWarningTip(m_warningTip, text);
}

bool AccountLoginWidget::GetAccount(QString *account)
{
    *account = WithoutBlanks(m_form->lineEdit_user->text());
    if (account->isEmpty()) {
        ShowFieldWarning(m_form->lineEdit_user, QStringLiteral("请输入Vyn账号/手机号"));
        return false;
    }
    // The phone check gets no country, so it applies the mainland rule. Digits of any length pass
    // as a numeric account.
    if (!IsEmail(*account) && !IsPhoneNumber(*account, QString())
        && !Accepts(QStringLiteral("[0-9]+$"), *account)) {
        ShowFieldWarning(m_form->lineEdit_user,
                         QStringLiteral("请使用正确的邮箱、手机号、数字账号登录！"));
        return false;
    }
    // Asked before a request goes out, because SaveAccount later calls Save without checking for
    // room. It matters only when the account is to be remembered.
    if (m_form->rememberpwd->IsChecked() && !m_accountView->CanSave(*account)) {
        ShowFieldWarning(
            m_form->lineEdit_user,
            QStringLiteral("记录的账号数超出了上限(%1)").arg(m_accountView->MaxCount()));
        return false;
    }
    return true;
}

bool AccountLoginWidget::GetPhone(QString *phone)
{
    *phone = WithoutBlanks(m_form->lineEdit_iphone->text());
    if (phone->isEmpty()) {
        ShowFieldWarning(m_form->lineEdit_iphone, QStringLiteral("请输入手机号"));
        return false;
    }
    if (!IsPhoneNumber(*phone, m_countryCode)) {
        ShowFieldWarning(m_form->lineEdit_iphone, QStringLiteral("请使用正确的手机号登录！"));
        return false;
    }
    return true;
}

bool AccountLoginWidget::GetVerifyCode(QString *code)
{
    *code = WithoutBlanks(m_form->lineEdit_verifycode->text());
    if (code->isEmpty()) {
        ShowFieldWarning(m_form->lineEdit_verifycode, QStringLiteral("请输入您的验证码"));
        return false;
    }
    return true;
}

bool AccountLoginWidget::GetPassword(QString *password)
{
    // With a remembered digest the field holds a placeholder, or nothing at all, so *password is
    // left empty and PasswordDigest supplies the saved digest.
    if (!m_savedPasswordHash.isEmpty())
        return true;
    *password = m_form->lineEdit_password->text();
    // A password of blanks alone counts as empty, but blanks within a password are kept and go
    // into its digest.
    if (WithoutBlanks(*password).isEmpty()) {
        ShowFieldWarning(m_form->lineEdit_password, QStringLiteral("请输入您的密码"));
        return false;
    }
    return true;
}

QString AccountLoginWidget::PasswordDigest(const QString &password) const
{
    // The argument is ignored while a digest is remembered, so callers may pass the field's text
    // whatever it holds.
    return m_savedPasswordHash.isEmpty() ? PassportRequests::PasswordDigest(password)
                                         : m_savedPasswordHash;
}

// ---- Requests ----

bool AccountLoginWidget::RequestPasswordLogin(const QString &account,
                                              const QString &country,
                                              const QString &passwd,
                                              const QString &codeId,
                                              LoginErrorInfo *error)
{
    // Every outcome but Accepted becomes false; the caller then goes by error->code to choose
    // between the network notice and the error's own flow.
    return PassportRequests::RequestPasswordLogin(account, country, passwd, codeId, error)
           == PassportRequests::Outcome::Accepted;
}

bool AccountLoginWidget::RequestSmsLogin(const QString &account,
                                         const QString &country,
                                         const QString &smsCode,
                                         const QString &codeId,
                                         LoginErrorInfo *error)
{
    return PassportRequests::RequestSmsLogin(account, country, smsCode, codeId, error)
           == PassportRequests::Outcome::Accepted;
}

bool AccountLoginWidget::RequestSmsCode(const QString &mobile,
                                        const QString &code,
                                        LoginErrorInfo *error)
{
    const PassportRequests::Outcome outcome
        = PassportRequests::RequestSmsCode(mobile, m_countryCode, code, error);
    // Here the outcome itself tells that no answer came. The two sign-in methods go by a code of
    // -1 instead and show the same notice themselves.
    if (outcome == PassportRequests::Outcome::NoAnswer)
        m_form->account_neterror->show();
    return outcome == PassportRequests::Outcome::Accepted;
}

// ---- Sign-in ----

bool AccountLoginWidget::DoPasswordLogin(LoginErrorInfo *error,
                                         QString *digest,
                                         const QString &codeId)
{
    // Set before the field checks: when one of them fails, the code is still -1 and
    // HandleLoginError stays silent, as the field already has its tip.
    error->code = -1;
    ClearWarnings();
    QString account;
    QString country;
    if (IsAccountForm()) {
        if (!GetAccount(&account))
            return false;
    } else {
        if (!GetPhone(&account))
            return false;
        // The country goes along only with a phone number; for an account name it stays empty.
        country = m_countryCode;
    }
    QString password;
    if (!GetPassword(&password))
        return false;
    *digest = PasswordDigest(password);
    if (RequestPasswordLogin(account, country, *digest, codeId, error)) {
        SaveAccount(*digest);
        return true;
    }
    // A failed field check has returned by now, so -1 here means that the request brought back no
    // error code.
    if (error->code == -1)
        m_form->account_neterror->show();
    return false;
}

// Works like DoPasswordLogin but remembers no account, as an SMS sign-in has no password digest to
// store.
bool AccountLoginWidget::DoSmsLogin(LoginErrorInfo *error, const QString &codeId)
{
    error->code = -1;
    ClearWarnings();
    QString phone;
    QString code;
    // The code is checked once the number has passed, as both would show their warning through the
    // one shared tip.
    if (!GetPhone(&phone) || !GetVerifyCode(&code))
        return false;
    if (RequestSmsLogin(phone, m_countryCode, code, codeId, error))
        return true;
    if (error->code == -1)
        m_form->account_neterror->show();
    return false;
}

void AccountLoginWidget::SaveAccount(const QString &digest)
{
    // Signing in with the box unticked forgets every remembered account, not just this one.
    if (!m_form->rememberpwd->IsChecked()) {
        m_accountView->ClearAll();
        return;
    }
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    // Filed under the user id from the login info and not under the typed text, which may be an
    // email or a phone number. The login info must therefore be in DataCenter by now.
    m_accountView->Save(login.userId, digest);
}

void AccountLoginWidget::on_signin_clicked()
{
    if (m_form->signin->text() == kSigningIn)
        return;
    emit tipHideRequested();
    if (!m_form->check_protocol->IsChecked()) {
        const QPoint spot(m_form->check_protocol->width() / 2, 0);
        m_agreementTip->ShowAt(m_form->check_protocol->mapToGlobal(spot),
                               QStringLiteral("请先勾选同意后再进行登录"));
        return;
    }
    m_form->signin->setText(kSigningIn);
    const bool sms = IsSmsMode();
    QString digest;
    const bool signedIn = sms ? DoSmsLogin(&m_lastError, QString())
                              : DoPasswordLogin(&m_lastError, &digest, QString());
    if (signedIn) {
        Logger::GetInstance()->Write(LOG_DEBUG, "login success");
        // The button keeps reading kSigningIn after success, so further clicks do nothing until
        // ResetSignInState.
        emit login_success(sms ? kSmsLogin : kPasswordLogin, sms ? QString() : digest);
        return;
    }
    // Back to "登录" before the error's own flow: a key reload repeats this
    // click, which the running text would otherwise refuse.
    m_form->signin->setText(kSignIn);
    HandleLoginError(m_lastError, sms ? kSmsLogin : kPasswordLogin);
}

void AccountLoginWidget::keyPressEvent(QKeyEvent *event)
{
    // A Return or Enter that the focused field leaves unhandled arrives here and acts like a click
    // on the button, with the same refusal while a sign-in is running.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        on_signin_clicked();
    QWidget::keyPressEvent(event);
}

// The first branch that fits wins, and a code without a flow of its own ends as a tip at a field.
// The type is passed on so that the captcha and the key reload know which action to repeat; that
// repeat can come back here with a new error.
void AccountLoginWidget::HandleLoginError(const LoginErrorInfo &error, int type)
{
    // The failed field check or the missing answer has already shown its own notice.
    if (error.code == -1)
        return;
    if (!m_captchaShown && IsCaptchaCode(error.code)) {
        emit signal_chinese_verfy(type);
        return;
    }
    if (error.code == kTwoStep) {
        emit signal_two_step_verfy(error.userId, error.mobile);
        return;
    }
    if (error.code == kSignReload && !m_reloadingKey) {
        emit signal_sign_reload(type);
        return;
    }
    // The row under the number: the code in SMS mode, else the password, as
    // the code row is hidden then.
    myLineEditWithWarning *field
        = IsSmsMode() ? m_form->lineEdit_verifycode : m_form->lineEdit_password;
    // An ordinary refusal is shown at the account name in the account form, at the password in the
    // phone form and at the code in SMS mode. A captcha code or kCodeNotSent moves the last two to
    // the phone number.
    if (IsAccountForm())
        field = m_form->lineEdit_user;
    else if (IsCaptchaCode(error.code) || error.code == kCodeNotSent)
        field = m_form->lineEdit_iphone;
    ShowFieldWarning(field, error.message);
}

void AccountLoginWidget::OnLoginSucceeded()
{
    // on_signin_clicked put the text back before it handled the error that led here, so the busy
    // state has to be set again.
    m_form->signin->setText(kSigningIn);
    if (IsSmsMode()) {
        emit login_success(kSmsLogin, QString());
        return;
    }
    const QString digest = PasswordDigest(m_form->lineEdit_password->text());
    // After a captcha DoPasswordLogin has saved the account already and Save finds nothing to
    // change; after a two-step check this is the first time it is saved.
    SaveAccount(digest);
    emit login_success(kPasswordLogin, digest);
}

// ---- Captcha, two-step check and key reload ----

void AccountLoginWidget::slot_chinese_verify(int type)
{
    // One dialog is kept and reset for later rounds, so its result signal is connected once and a
    // code is not handled twice.
    if (m_captchaDialog) {
        m_captchaDialog->ResetVerifyCode();
    } else {
        m_captchaDialog = new ChineseVerifyDialog(this, 0);
        connect(m_captchaDialog,
                &ChineseVerifyDialog::signal_get_result,
                this,
                &AccountLoginWidget::slot_chinese_result);
    }
    m_captchaShown = true;
    m_captchaDialog->SetRequestKind(type, type == kSmsCode ? 1 : 0);
    // While exec runs, an entered code goes to slot_chinese_result, which sends the request and
    // leaves the outcome in m_lastError for the branches below.
    if (m_captchaDialog->exec() != QDialog::Accepted)
        return;
    if (type == kPasswordLogin || type == kSmsLogin) {
        // After an accepted dialog -1 is taken as success. A two-step or key reload code also
        // closes the dialog as accepted and goes on through HandleLoginError.
        if (m_lastError.code == -1)
            OnLoginSucceeded();
        else
            HandleLoginError(m_lastError, type);
    } else if (type == kSmsCode) {
        if (m_lastError.code == -1)
            m_countdown->Start();
        else
            HandleLoginError(m_lastError, kSmsCode);
    }
}

void AccountLoginWidget::slot_chinese_result(QString code, int type)
{
    bool accepted = false;
    if (type == kPasswordLogin) {
        // The digest is dropped here; OnLoginSucceeded works it out again once the dialog has
        // closed.
        QString scratch;
        accepted = DoPasswordLogin(&m_lastError, &scratch, code);
    } else if (type == kSmsLogin) {
        accepted = DoSmsLogin(&m_lastError, code);
    } else if (type == kSmsCode) {
        QString phone;
        if (!GetPhone(&phone))
            return;
        accepted = RequestSmsCode(phone, code, &m_lastError);
    } else {
        return;
    }
    // These go on in their own dialogs once the captcha closes.
    if (m_lastError.code == kTwoStep || m_lastError.code == kSignReload)
        accepted = true;
    m_captchaDialog->slot_get_result(accepted, m_lastError.message);
}

void AccountLoginWidget::slot_two_step_verify(QString user_id, QString mobile)
{
    twosteplogindialog dialog(this, user_id, mobile);
    if (dialog.exec() == QDialog::Accepted)
        OnLoginSucceeded();
}

void AccountLoginWidget::slot_sign_reload(int type)
{
    // One reload per action: a key the service refuses again is an error to show.
    m_reloadingKey = true;
    LoginSign::GetInstance()->Reload();
    // Both sign-in types share the click slot, which reads the mode from the form. While
    // m_reloadingKey is set, another kSignReload ends as a tip and does not start a second reload.
    if (type == kPasswordLogin || type == kSmsLogin)
        on_signin_clicked();
    else if (type == kSmsCode)
        on_btn_verifycode_clicked();
    // Cleared after the repeated action has finished, its error handling included; clearing it
    // earlier would let a refused key reload again and again.
    m_reloadingKey = false;
}

// ---- SMS code and countdown ----

void AccountLoginWidget::on_btn_verifycode_clicked()
{
    ClearWarnings();
    QString phone;
    if (!GetPhone(&phone))
        return;
    // Started before the request so that the countdown covers the wait for the answer too. A
    // failure stops it, and if a captcha then gets the code sent, slot_chinese_verify starts it
    // anew.
    m_countdown->Start();
    if (!RequestSmsCode(phone, QString(), &m_lastError)) {
        m_countdown->Stop();
        HandleLoginError(m_lastError, kSmsCode);
    }
}

// ---- Form switches ----

void AccountLoginWidget::on_msglogin_clicked()
{
    // Cancel also enables the button: with its timer gone nothing else would.
    m_countdown->Cancel();
    ClearWarnings();
    Ui_LoginDialog *form = m_form;
    // Read before any row is switched: from the loops below on, IsSmsMode would give the new mode,
    // while the rest of the method goes by the old one.
    const bool wasSms = IsSmsMode();
    form->accounttip->setText(wasSms ? QStringLiteral("账号登录") : QStringLiteral("短信登录"));
    form->msglogin->setText(wasSms ? QStringLiteral("短信登录") : QStringLiteral("账号登录"));
    for (QWidget *widget :
         {form->widget_verifycode, form->widget_phone, static_cast<QWidget *>(form->msglogin_tip)})
        widget->setHidden(wasSms);
    for (QWidget *widget : {form->widget_password,
                            static_cast<QWidget *>(form->lineEdit_user),
                            static_cast<QWidget *>(form->rememberpwd)}) {
        widget->setHidden(!wasSms);
    }
    // Both directions go back to the mainland entry, so that the name, the dial code and
    // m_countryCode agree when the phone row is next shown.
    form->btn_user->SetText(QStringLiteral("中国"));
    form->iphonecode->setText(QStringLiteral("+86"));
    m_countryCode = QStringLiteral("CN");
    form->btn_verifycode->SetText(QStringLiteral("获取验证码"));
    if (wasSms) {
        form->widget_signin->move(0,
                                  form->widget_account->height() - form->widget_signin->height());
        form->lineEdit_user->setFocus();
    } else {
        // The remember row is hidden in SMS mode, and the sign-in block takes its place. The way
        // back puts the block at the bottom of the account panel again.
        form->widget_signin->move(0, form->rememberpwd->y());
        form->lineEdit_iphone->setFocus();
    }
    // Comes last, since it measures the button with its new text and sizes the phone row only if
    // that row is now shown.
    LayoutAccountRow();
}

void AccountLoginWidget::on_btn_user_clicked()
{
    ClearWarnings();
    const bool sms = IsSmsMode();
    selectcountrydialog dialog(this, sms ? 1 : 0, m_countryCode);
    if (dialog.exec() != QDialog::Accepted)
        return;
    CountryInfo country;
    dialog.GetSelection(&country);
    // A dial code of 0 stands for the account name, which SMS mode cannot use because it needs a
    // number to send the code to.
    if (country.dialCode == 0 && sms)
        return;
    // Exactly one of the two is shown, and IsAccountForm reads the first, so this is what switches
    // between account name and phone.
    m_form->widget_phone->setHidden(country.dialCode == 0);
    m_form->lineEdit_user->setHidden(country.dialCode != 0);
    if (country.dialCode == 0) {
        m_form->btn_user->SetText(QStringLiteral("账号"));
        m_countryCode.clear();
    } else {
        m_form->btn_user->SetText(country.name);
        m_form->iphonecode->setText(QLatin1Char('+') + QString::number(country.dialCode));
        m_countryCode = country.countryCode;
    }
    LayoutAccountRow();
}

void AccountLoginWidget::LayoutAccountRow()
{
    Ui_LoginDialog *form = m_form;
    // The right edge is taken before the width changes and then kept: a button at 200 with a width
    // of 80 ends at 280, and a new width of 60 moves it to 220.
    const int right = form->btn_user->x() + form->btn_user->width();
    form->btn_user->AdjustWidth();
    form->btn_user->move(right - form->btn_user->width(), form->btn_user->y());
    if (form->widget_phone->isHidden())
        return;
    // The phone row fills the space up to the button, less 2 pixels. The steps below run from left
    // to right, each using the position or width set just before, so their order matters.
    form->widget_phone->setFixedWidth(form->btn_user->x() - form->widget_phone->x() - 2);
    // A text 28 pixels wide gives 33; below 15 the minimum of 20 applies.
    form->iphonecode->setFixedWidth(
        qMax(20, GetTextWidthWithFont(form->iphonecode->font(), form->iphonecode->text()) + 5));
    form->line_iphone->move(form->iphonecode->x() + form->iphonecode->width() + 1,
                            form->line_iphone->y());
    form->lineEdit_iphone->move(form->line_iphone->x() + form->line_iphone->width() + 1,
                                form->lineEdit_iphone->y());
    form->lineEdit_iphone->setFixedWidth(form->widget_phone->width() - form->lineEdit_iphone->x());
}

// ---- Saved account and fields ----

void AccountLoginWidget::OnUserSelected(QString user_id, QString password)
{
    Ui_LoginDialog *form = m_form;
    const bool known = !user_id.isEmpty() && !password.isEmpty();
    // Changing this text runs on_lineEdit_user_textChanged, which clears the password, the tick
    // and the digest if one was remembered. The account therefore goes in first and the rest after
    // it.
    form->lineEdit_user->setText(known ? user_id : QString());
    form->lineEdit_password->setText(known ? password.left(kPlaceholderLength) : QString());
    // Hides the placeholder even if the field was last shown as plain text.
    form->lineEdit_password->setEchoMode(QLineEdit::Password);
    form->rememberpwd->SetChecked(known);
    // Set last: the change of the account text above would have cleared it.
    m_savedPasswordHash = known ? password : QString();
}

void AccountLoginWidget::on_lineEdit_user_textChanged(QString)
{
    ClearWarnings();
    // A remembered digest belongs to the old account and goes with it. Without one, the password
    // was typed by the user and survives a change of the name.
    if (m_savedPasswordHash.isEmpty())
        return;
    m_savedPasswordHash.clear();
    m_form->lineEdit_password->clear();
    m_form->rememberpwd->SetChecked(false);
}

void AccountLoginWidget::on_lineEdit_user_focusIn() {}

void AccountLoginWidget::on_lineEdit_user_focusOut()
{
    if (m_accountView && m_accountView->isVisible())
        m_accountView->hide();
}

void AccountLoginWidget::on_lineEdit_user_editingFinished()
{
    on_lineEdit_user_focusOut();
}

void AccountLoginWidget::on_lineEdit_password_textChanged(QString)
{
    ClearWarnings();
}

void AccountLoginWidget::on_lineEdit_password_textEdited(QString)
{
    // Typing means that the field's own text counts from now on. textEdited is not raised by
    // setText or clear, so filling in or removing the placeholder keeps the digest.
    m_savedPasswordHash.clear();
}

void AccountLoginWidget::on_lineEdit_iphone_textChanged(QString)
{
    ClearWarnings();
}

void AccountLoginWidget::on_lineEdit_verifycode_textChanged(QString)
{
    ClearWarnings();
}

void AccountLoginWidget::on_showclearpwd_clicked()
{
    QLineEdit *field = m_form->lineEdit_password;
    if (m_form->showclearpwd->IsChecked()) {
        // The placeholder is a piece of the digest and not the password, so it is taken out before
        // the field turns readable. The digest itself stays in use for signing in.
        if (!m_savedPasswordHash.isEmpty())
            field->clear();
        field->setEchoMode(QLineEdit::Normal);
        return;
    }
    // Puts back the placeholder that was taken out for plain text. A password typed meanwhile has
    // cleared the digest and is left as it is.
    if (!m_savedPasswordHash.isEmpty() && field->text().isEmpty())
        field->setText(m_savedPasswordHash.left(kPlaceholderLength));
    field->setEchoMode(QLineEdit::Password);
}

void AccountLoginWidget::on_check_protocol_clicked()
{
    // Ticking the box answers the tip; unticking it leaves the tip alone.
    if (m_agreementTip->isVisible() && m_form->check_protocol->IsChecked())
        m_agreementTip->hide();
}

void AccountLoginWidget::on_forgetpasswd_clicked()
{
    OpenUrl(ServiceHosts::Url(ServiceHosts::kSecurityCentre, QStringLiteral("/")), QString());
}

void AccountLoginWidget::on_registeraccount_clicked()
{
    OpenUrl(ServiceHosts::Url(ServiceHosts::kWeb, QStringLiteral("/#register=1")), QString());
}

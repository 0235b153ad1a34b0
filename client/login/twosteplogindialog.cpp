/*
 * Asks the service to text a sign-in code, then posts the typed code and closes the dialog as
 * accepted when the parsed login reply is positive. Both requests are forms carrying m_userId,
 * sent through PassportRequests, whose parsers judge the replies. Requesting a code also starts a
 * countdown that keeps the request button disabled. Its state is the pair m_timerId and
 * m_countdownSeconds, where a timer id of 0 means that no countdown runs.
 */
#include "twosteplogindialog.h"

#include "PassportRequests.h"
#include "TwoStepLoginForm.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/GlobalFunctions.h"
#include "client/widgets/TriangleTip.h"
#include "client/widgets/myLineEditWithWarning.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimerEvent>

namespace {
constexpr int kTickMs = 1000;
constexpr int kCountdownSeconds = 60;
} // namespace

twosteplogindialog::twosteplogindialog(QWidget *parent, QString user_id, QString mobile)
    : CBaseDialog(parent)
    , m_form(new TwoStepLoginForm)
    , m_userId(user_id)
{
    m_form->SetupUi(this);
    setWindowTitle(QStringLiteral("两步验证"));
    m_warningTip = new TriangleTip(this, true);
    m_warningTip->hide();
    const QString masked = MaskMobile(mobile);
    if (!masked.isEmpty())
        m_form->labelMobile->setText(masked);
    m_form->btnVerifyCode->setEnabled(true);
    QString menuStyle;
    DataCenter::GetInstance()->GetMenuStyle(&menuStyle);
    m_form->editVerifyCode->setStyleSheet(
        menuStyle + QStringLiteral("QLineEdit{border:1px solid #f0f0f0;border-radius:2px;}"));
    connect(m_form->btnVerifyCode,
            &QPushButton::clicked,
            this,
            &twosteplogindialog::onBtnVerifyCodeClicked);
    // Connects on_btnConfirm_clicked by name, so the form's widgets must already exist.
    // onBtnVerifyCodeClicked lacks the on_ prefix this lookup needs, hence the explicit connect
    // above; renaming it to fit the pattern would make one click run it twice.
    QMetaObject::connectSlotsByName(this);
    LayoutTitleBar();
}

twosteplogindialog::~twosteplogindialog()
{
    delete m_form;
}

// The stars fill whatever the three leading and two trailing characters leave, so the length is
// kept: 11 characters give 3, 6 stars and 2. Five characters give no star at all, and four would
// need a negative count. The constructor leaves the label alone when the result is empty.
QString twosteplogindialog::MaskMobile(const QString &mobile)
{
    if (mobile.size() <= 4)
        return QString();
    return mobile.left(3) + QString(mobile.size() - 5, QLatin1Char('*')) + mobile.right(2);
}

std::string twosteplogindialog::Trace(const char *name) const
{
    return std::string(metaObject()->className()) + "_" + name;
}

void twosteplogindialog::onBtnVerifyCodeClicked()
{
    Infor scope(LOG_DEBUG, Trace("twosteplogindialog::onBtnVerifyCodeClicked"));
    // The button is locked before the request goes out, and a failure unlocks it at once, so a
    // failed request does not cost the user the countdown. After a success the countdown simply
    // runs on.
    StartVerifyCode();
    QString error;
    if (!SendaTextMessage(&error)) {
        Logger::GetInstance()->Write(LOG_ERROR, "twosteplogindialog SendaTextMessage error !");
        StopVerifyCode();
        ShowError(error);
    }
}

void twosteplogindialog::on_btnConfirm_clicked()
{
    m_warningTip->hide();
    QString code = m_form->editVerifyCode->text();
    // Removes whitespace inside the code too, so "12 34 56" is sent as "123456" and a field of
    // blanks counts as empty.
    code.remove(QRegularExpression(QStringLiteral("\\s")));
    if (code.isEmpty()) {
        ShowError(QStringLiteral("验证码不能为空"));
        return;
    }
    QString message;
    const int result = SendTwoStepRequest(code, &message);
    if (result > 0)
        accept();
    else if (result == 0)
        ShowError(message);
}

void twosteplogindialog::OnReturnPressed()
{
    on_btnConfirm_clicked();
}

bool twosteplogindialog::SendaTextMessage(QString *error)
{
    const QString form
        = Requester::FormText({{QStringLiteral("tpl"), QStringLiteral("login_from_two_step")},
                               {QStringLiteral("user_id"), m_userId},
                               {QStringLiteral("cv21"), QStringLiteral("2")}});
    QByteArray reply;
    const bool answered = PassportRequests::Post(
        QStringLiteral("/app/1.0/windows/1.0/code/sms/login"),
        form,
        &reply,
        [](const QByteArray &text) {
            Logger::GetInstance()->Write(
                LOG_DEBUG, "two step verify response size %d", int(text.size()));
        });
    if (!answered)
        return false;
    return PassportRequests::ParseTwoStepCodeReply(reply, error);
}

// Returns -1 itself when the post fails, without touching *message; any other result is the
// parser's.
int twosteplogindialog::SendTwoStepRequest(const QString &code, QString *message)
{
    const QString form = Requester::FormText({{QStringLiteral("account"), m_userId},
                                              {QStringLiteral("code"), code},
                                              {QStringLiteral("app"), QStringLiteral("windows")},
                                              {QStringLiteral("network"), QStringLiteral("5")},
                                              {QStringLiteral("device"), GetHostName()},
                                              {QStringLiteral("device_id"), GetMachineId(true)}});
    QByteArray reply;
    const bool answered = PassportRequests::Post(
        QStringLiteral("/app/1.0/windows/1.0/login/vip"), form, &reply, [](const QByteArray &text) {
            // A login reply carries the session cookies: only its size is logged.
            Logger::GetInstance()->Write(
                LOG_DEBUG,
                "twosteplogindialog::SendTwoStepRequest response is %d bytes",
                int(text.size()));
        });
    if (!answered)
        return -1;
    return PassportRequests::ParseTwoStepLoginReply(reply, message);
}

void twosteplogindialog::ShowError(const QString &text)
{
    Logger::GetInstance()->Write(
        LOG_ERROR, "two step login failed! error is %s", text.toUtf8().constData());
    m_form->editVerifyCode->ShowWarningTip(m_warningTip, text);
}

void twosteplogindialog::StartVerifyCode()
{
    Infor scope(LOG_DEBUG, Trace("twosteplogindialog::StartVerifyCode"));
    m_form->btnVerifyCode->setEnabled(false);
    m_countdownSeconds = kCountdownSeconds;
    ShowCountdown();
    // startTimer hands out a new id, so an earlier timer must be killed first: its id would be
    // lost and it would go on firing.
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = startTimer(kTickMs, Qt::CoarseTimer);
}

void twosteplogindialog::StopVerifyCode()
{
    Infor scope(LOG_DEBUG, Trace("twosteplogindialog::StopVerifyCode"));
    if (m_timerId != 0)
        killTimer(m_timerId);
    // Back to the "no timer" mark, so that a later start does not kill an id Qt may have given to
    // another timer.
    m_timerId = 0;
    m_form->btnVerifyCode->setText(QStringLiteral("重新获取验证码"));
    m_form->btnVerifyCode->setEnabled(true);
}

void twosteplogindialog::ShowCountdown()
{
    m_form->btnVerifyCode->setText(QStringLiteral("%1秒后重新获取").arg(m_countdownSeconds));
}

// Ticks of other timers go to the base class. The count starts at 60 and reaches 0 on the 60th
// tick; the 61st finds 0 and releases the button, so the wait is about 61 seconds.
void twosteplogindialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        CBaseDialog::timerEvent(event);
        return;
    }
    if (m_countdownSeconds != 0) {
        --m_countdownSeconds;
        ShowCountdown();
    } else {
        StopVerifyCode();
    }
}

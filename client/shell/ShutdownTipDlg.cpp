/*
 * Shows a countdown that accepts itself at zero, so a caller of exec() gets the same answer from
 * silence as from the confirm button. The constructor builds the form before starting the timer,
 * because each tick writes the remaining seconds to the label. The two buttons end the dialog
 * early through slots matched by object name.
 */
#include "ShutdownTipDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kTickMs = 1000;
// Read when a dialog is constructed, so a change does not affect one already open.
int s_tickMs = kTickMs;

const char *const kButtonStyle = "QPushButton{\nborder-radius:4px;\nbackground-color: "
                                 "#2777f8;\ncolor:#ffffff;\n}\n\nQPushButton:hover{\n"
                                 "background-color: #2666e3;\n}";

QPushButton *MakeButton(QWidget *parent, const char *name, int x, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, 120, 93, 29);
    button->setStyleSheet(QString::fromUtf8(kButtonStyle));
    return button;
}
} // namespace

void ShutdownTipDlg::SetTickMsForTest(int ms)
{
    s_tickMs = ms > 0 ? ms : kTickMs;
}

ShutdownTipDlg::ShutdownTipDlg(QWidget *parent)
    : CBaseDialog(parent)
{
    BuildForm();
    SetTitle(QStringLiteral("自动关机提示"));
    setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    HideTitleButtons(true, true, false);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &ShutdownTipDlg::handleTimeout);
    m_secondsLeft = kSeconds;
    m_timer->start(s_tickMs);
    LayoutTitleBar();
}

void ShutdownTipDlg::BuildForm()
{
    setObjectName(QStringLiteral("ShutdownTipWnd"));
    setWindowTitle(QStringLiteral("自动关机提示"));
    setFixedSize(400, 171);
    // This first text is fixed and must agree with kSeconds; the label is next written after one
    // tick.
    m_labelTip = new QLabel(QStringLiteral("30秒后自动关机"), this);
    m_labelTip->setObjectName(QStringLiteral("labelTip"));
    m_labelTip->setGeometry(20, 60, 361, 31);
    m_labelTip->setAlignment(Qt::AlignCenter);
    MakeButton(this, "shutdownButton", 40, QStringLiteral("立即关机"));
    MakeButton(this, "cancelButton", 260, QStringLiteral("取消"));
    QMetaObject::connectSlotsByName(this);
}

void ShutdownTipDlg::handleTimeout()
{
    // From 30, the first tick shows 29 and the 29th shows 1; the 30th accepts without showing 0.
    if (--m_secondsLeft <= 0) {
        m_timer->stop();
        accept();
        return;
    }
    m_labelTip->setText(
        QStringLiteral("<a style=\"color:rgb(255,0,0);text-decoration:none;\">%1</a>秒后自动关机")
            .arg(m_secondsLeft));
}

void ShutdownTipDlg::on_cancelButton_clicked()
{
    reject();
}

void ShutdownTipDlg::on_shutdownButton_clicked()
{
    accept();
}

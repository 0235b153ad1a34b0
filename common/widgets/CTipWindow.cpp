/*
 * Shows a short coloured message that slides up at the bottom right of its parent, stays a while
 * and slides down again. SetText takes the payload apart, fits the width and fills the label.
 * ShowTip then starts the slide-in together with m_hideTimer, whose timeout calls SlideOut, and
 * that starts m_finalTimer to hide the widget. The durations are shared by all tips and read anew
 * at each step.
 */
#include "CTipWindow.h"

#include "WidgetHooks.h"
#include "common/AppealLink.h"
#include "common/DelayTimer.h"

#include <QApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QUrl>

namespace {
const int kCodeLong = 2001;
const int kCodeAppeal = 2003;

CTipWindow::Timing &CurrentTiming()
{
    static CTipWindow::Timing timing;
    return timing;
}

QString KindColor(int kind)
{
    switch (kind) {
    case CTipWindow::Info:
        return QStringLiteral("#2777fb");
    case CTipWindow::Warning:
        return QStringLiteral("#ff9200");
    case CTipWindow::Error:
        return QStringLiteral("#b91810");
    default:
        return QStringLiteral("#009670");
    }
}

} // namespace

void CTipWindow::SetTiming(const Timing &timing)
{
    CurrentTiming() = timing;
}

CTipWindow::CTipWindow(QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_hideTimer(new DelayTimer(this))
    , m_finalTimer(new DelayTimer(this))
    , m_animation(new QPropertyAnimation(this, "pos", this))
{
    setObjectName(QStringLiteral("CTipWindow"));
    m_text->setObjectName(QStringLiteral("label"));
    m_text->setAlignment(Qt::AlignCenter);
    setFixedSize(m_size);
    hide();
    connect(m_text, &QLabel::linkActivated, this, &CTipWindow::OnLinkActivated);
    connect(m_hideTimer, &DelayTimer::timeout, this, &CTipWindow::SlideOut);
    connect(m_finalTimer, &DelayTimer::timeout, this, [this] {
        // The final delay and the slide-out have separate durations, so the animation may still be
        // running when the timer fires.
        m_animation->stop();
        hide();
    });
}

void CTipWindow::UsePlainTexts()
{
    m_plain = true;
    // Plain mode skips ParsePayload, which otherwise resets the code, so an earlier appeal code
    // would still add its link.
    m_code = 0;
    SetText(QStringLiteral("该任务已加入到下载列表！"), Info);
}

void CTipWindow::SetText(const QString &text, int kind)
{
    // Parsing comes first: it sets the m_code tested below and leaves only the message itself to
    // be measured.
    const QString message = FitWidth(m_plain ? text : ParsePayload(text));
    m_text->setStyleSheet(QStringLiteral("color:#ffffff; background-color:%1; border-radius:5px;")
                              .arg(KindColor(kind)));
    // Messages come from replies: only the appeal link itself is markup.
    if (m_code == kCodeAppeal) {
        m_text->setTextFormat(Qt::RichText);
        m_text->setText(message.toHtmlEscaped() + AppealLink());
    } else {
        m_text->setTextFormat(Qt::PlainText);
        m_text->setText(message);
    }
}

QString CTipWindow::ParsePayload(const QString &text)
{
    m_code = 0;
    const QStringList parts = text.split(QStringLiteral("@@@"), Qt::SkipEmptyParts);
    // A full payload has six parts: "a@@@2003@@@f@@@h@@@u@@@n" shows "a" and sets the code to
    // 2003. With fewer, the first part is shown and the code stays 0.
    if (parts.size() > 5) {
        m_code = parts[1].toInt();
        m_fileId = parts[2];
        m_hash = parts[3];
        m_uniqueId = parts[4];
        m_label = parts[5];
    }
    return parts.value(0);
}

QString CTipWindow::FitWidth(const QString &message)
{
    const QFontMetrics metrics(QApplication::font());
    int width = metrics.horizontalAdvance(message) + 30;
    QString shown = message;
    const int parentWidth = parentWidget() ? parentWidget()->width() : width;
    // With a minimum of 200 and a parent 400 wide, a text of 100 pixels gives 130 and is raised to
    // 200, one of 300 gives 330 and is kept, and one of 500 gives 530 and is elided to 395.
    // Without a parent nothing is elided.
    if (width < m_size.width()) {
        width = m_size.width();
    } else if (parentWidth < width) {
        width = parentWidth - 5;
        shown = metrics.elidedText(message, Qt::ElideRight, width);
    }
    if (width != m_text->width()) {
        setFixedWidth(width);
        UpdatePosition();
    }
    return shown;
}

QString CTipWindow::AppealLink() const
{
    // The leading :: reaches the free function, which this member's name would otherwise hide.
    return ::AppealLink(m_fileId, m_hash, m_uniqueId, m_label);
}

void CTipWindow::OnLinkActivated(const QString &link)
{
    WidgetHooks::OpenUrl(PreviewAppealUrl(link), QString());
}

void CTipWindow::SetTipSize(int width, int height)
{
    // The width is also the minimum that FitWidth applies to later messages.
    m_size = QSize(width, height);
    setFixedSize(m_size);
}

void CTipWindow::UpdatePosition()
{
    if (QWidget *parent = parentWidget())
        move(parent->width() - width() - 2, parent->height() - height());
    m_text->setGeometry(0, 0, width(), height());
}

void CTipWindow::ShowTip()
{
    raise();
    show();
    // A tip shown again while sliding out would otherwise be hidden by the timer of its previous
    // round.
    m_finalTimer->Stop();
    Slide(CurrentTiming().slideIn, SlidePos(false), SlidePos(true));
    const Timing &timing = CurrentTiming();
    // Starts along with the slide-in, so the stay includes the time spent sliding.
    m_hideTimer->Start(m_code == kCodeLong ? timing.stayLong : timing.stay);
}

QPoint CTipWindow::SlidePos(bool up) const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return pos();
    // For a parent of 800 by 600 and a tip of 200 by 40, up is (600, 560) and down is (600, 600),
    // just below the parent's lower edge.
    return QPoint(parent->width() - width(), parent->height() - (up ? height() : 0));
}

void CTipWindow::Slide(int duration, QPoint from, QPoint to)
{
    // Ends a slide still under way, so that the new one runs from its own start point.
    m_animation->stop();
    m_animation->setDuration(duration);
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->start();
}

void CTipWindow::SlideOut()
{
    Slide(CurrentTiming().slideOut, SlidePos(true), SlidePos(false));
    m_finalTimer->Start(CurrentTiming().final);
}

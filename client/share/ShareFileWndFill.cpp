// ShareFileWnd: showing a share's details, its duration options, its access
// code and the link built from them.
#include "ShareFileWnd.h"
#include "client/api/RequesterHelpers.h"
#include "client/widgets/TextMeasures.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
constexpr int kOptionGap = 5;
constexpr int kOptionPadding = 25;
constexpr int kOptionMinWidth = 60;
// QButtonGroup takes -1 as "assign an id" in addButton and returns it from checkedId() for "none
// checked", so the long term option needs an id of its own.
constexpr int kLongTermId = 0;

// A missing key or a value that is not a string gives an empty string, which the callers treat as
// "not set".
QString Text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

qint64 Number(const QJsonObject &object, const char *key)
{
    return RequesterHelpers::Size(object.value(QLatin1String(key)));
}
} // namespace

QString ShareFileWnd::FormatSizeText(qint64 bytes)
{
    const double value = double(bytes);
    if (value / (1 << 30) >= 1)
        return QString::asprintf("%.1f GB", value / (1 << 30));
    if (value / (1 << 20) >= 1)
        return QString::asprintf("%.1f MB", value / (1 << 20));
    if (value / (1 << 10) >= 1)
        return QString::asprintf("%.1f KB", value / (1 << 10));
    if (bytes != 0)
        return QString::asprintf("%.0f B", value);
    return QString();
}

// The time is shown in the computer's local time zone; MM is the month and mm the minutes.
void ShareFileWnd::ShowExpiry(qint64 seconds)
{
    m_fExTime->setText(
        QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy年MM月dd日 hh:mm")));
}

// Fills the controls from the service's details of the share. A new share gets duration radios; a
// renewed one only the duration's text, which leaves the group empty. The share code must be
// stored before ApplyDuration, which sends it.
void ShareFileWnd::FillShareInfo(const QJsonObject &data, bool renewing)
{
    m_fName->setText(ElideText(Text(data, "share_title"), Qt::ElideMiddle, m_fName->width() - 5));
    m_fSize->setText(FormatSizeText(Number(data, "total_size")));
    ShowExpiry(int(Number(data, "share_ex_time")));
    const QString durationText = Text(data, "share_ex_duration");
    if (renewing) {
        m_fexpireTime->setText(durationText);
    } else {
        BuildDurationOptions(data.value(QStringLiteral("share_duration_options")).toObject(),
                             durationText);
        m_appliedDuration = m_durations->checkedId();
        // None of the options matches the share's duration text, or there are no options, so the
        // expiry row is taken away.
        if (m_appliedDuration == -1)
            SetExpiryRowHidden(true);
        m_fexpireTime->hide();
    }
    m_shareCode = Text(data, "share_code");
    FillReceiveCode(data);
    m_shareUrl = Text(data, "share_url");
    // UpdateCodeArea may already have built a link inside FillReceiveCode, before m_shareUrl was
    // set. This call replaces it.
    ShowLink();
    // For a new share this sends the preselected duration, and the expiry in the reply replaces
    // the one shown above. For a renewed share the group is empty and nothing is sent.
    ApplyDuration();
}

void ShareFileWnd::FillReceiveCode(const QJsonObject &data)
{
    const QString current = Text(data, "receive_code");
    // The share must keep a code, so the switch is hidden and stays on, as AddSwitch left it.
    if (Number(data, "bind_receive_code") == 1)
        m_bindCode->hide();
    m_codeChoiceAllowed = Number(data, "define_receive_code") == 1;
    if (m_codeChoiceAllowed) {
        m_receiveCode->hide();
        // Without a separate system code, the current code takes that place. For example, with
        // current "ab12", system "cd34" and custom "ab12", the custom radio is checked and
        // m_appliedCode becomes 2.
        QString system = Text(data, "sys_receive_code");
        if (system.isEmpty())
            system = current;
        const QString custom = Text(data, "custom_receive_code");
        m_systemRadio->setText(system);
        if (system == current)
            m_systemRadio->setChecked(true);
        else
            m_customRadio->setChecked(true);
        m_customRadio->setText(custom);
        SetCustomCodeHidden(custom.isEmpty());
        // The custom radio may just have been checked and then hidden for lack of a code; the
        // selection must not stay on a hidden button. isHidden() works before the dialog is shown,
        // when isVisible() would still be false.
        if (m_customRadio->isHidden())
            m_systemRadio->setChecked(true);
        m_appliedCode = m_codes->checkedId();
    } else {
        m_codeWidget->hide();
        m_receiveCode->setText(current);
    }
    // A share without a code starts with the switch off, provided the user can see the switch to
    // turn it on.
    if (current.isEmpty() && !m_bindCode->isHidden()) {
        m_bindCode->SetChecked(false);
        UpdateCodeArea();
    }
}

void ShareFileWnd::BuildDurationOptions(const QJsonObject &options, const QString &durationText)
{
    // QJsonObject keeps its keys sorted as text; the options follow that order.
    const QStringList keys = options.keys();
    for (int i = 0; i < keys.size(); ++i) {
        // The first option reuses the radio from BuildShareRows; further ones are created as
        // children of the dialog.
        QRadioButton *button = m_radioBtn1;
        if (i > 0) {
            button = new QRadioButton(this);
            button->setObjectName(QStringLiteral("radioBtn%1").arg(i + 1));
        }
        button->setText(options.value(keys.at(i)).toString());
        const int key = keys.at(i).toInt();
        // The service's key -1 is stored as id 0, and other keys keep their number.
        // CheckedDurationValue turns 0 back into -1.
        m_durations->addButton(button, key == -1 ? kLongTermId : key);
        connect(button, &QRadioButton::clicked, this, &ShareFileWnd::onClickShareBtn);
        // Needed above all for the first radio, which was hidden explicitly when it was created.
        button->show();
        if (button->text() == durationText)
            button->setChecked(true);
    }
    PlaceDurationOptions();
}

// Lays the options out from left to right, with long term last. Keys "-1", "15" and "7" arrive in
// that text order, so without the special case long term would come first.
void ShareFileWnd::PlaceDurationOptions()
{
    // Copied because the loop moves m_radioBtn1 itself.
    const QRect first = m_radioBtn1->geometry();
    int x = first.x();
    QRadioButton *longTerm = nullptr;
    for (QAbstractButton *button : m_durations->buttons()) {
        if (m_durations->id(button) == kLongTermId) {
            longTerm = qobject_cast<QRadioButton *>(button);
            continue;
        }
        // A 20 pixel text needs 45 and is widened to 60, so the next option starts 65 further
        // right; a 50 pixel text gets 75.
        const int width = qMax(kOptionMinWidth, GetTextWidth(button->text()) + kOptionPadding);
        button->setGeometry(x, first.y(), width, first.height());
        x += width + kOptionGap;
    }
    if (longTerm)
        longTerm->setGeometry(x, first.y(), kOptionMinWidth, first.height());
}

// The service knows "long term" as -1; so does an option none is checked of.
int ShareFileWnd::CheckedDurationValue() const
{
    const int checked = m_durations->checkedId();
    return checked == kLongTermId || checked == -1 ? -1 : checked;
}

// The hidden choice box is tested first: then the plain label holds the code. Otherwise an off
// switch means no code, and the checked radio's text is the code.
QString ShareFileWnd::CurrentReceiveCode() const
{
    if (m_codeWidget->isHidden())
        return m_receiveCode->text();
    if (!m_bindCode->IsChecked())
        return QString();
    return m_systemRadio->isChecked() ? m_systemRadio->text() : m_customRadio->text();
}

// With the switch off the result is the bare address. With address U and code "ab12" the link
// field gets U?password=ab12#访问码:ab12. The copied text has the name on a line of its own between
// the hash and the code.
QString ShareFileWnd::BuildLinkText(bool withName) const
{
    if (!m_bindCode->IsChecked())
        return m_shareUrl;
    const QString code = CurrentReceiveCode();
    QString text = m_shareUrl;
    // The hash ends the address: what follows is text for the reader, and
    // the address keeps no empty parameter before it.
    if (m_autoToken->IsChecked() && !code.isEmpty())
        text += QStringLiteral("?password=%1").arg(code);
    text += QLatin1Char('#');
    if (withName) {
        text += QStringLiteral("\n%1").arg(m_fName->text());
        if (!code.isEmpty())
            text += QLatin1Char('\n');
    }
    if (!code.isEmpty())
        text += QStringLiteral("访问码:%1").arg(code);
    return text;
}

void ShareFileWnd::ShowLink()
{
    m_textEdit->setText(BuildLinkText(false));
    // setText() leaves the cursor at the end, which would scroll a long link to its tail.
    m_textEdit->setCursorPosition(0);
}

void ShareFileWnd::UpdateCodeArea()
{
    const bool on = m_bindCode->IsChecked();
    // The two pointer types need a common base for the conditional operator.
    QWidget *codeShown = m_codeChoiceAllowed ? m_codeWidget : static_cast<QWidget *>(m_receiveCode);
    codeShown->setVisible(on);
    m_autoTokenCaption->setVisible(on);
    m_autoToken->setVisible(on);
    // When the code is hidden, the switch moves left into its place, to x 100; when shown, it
    // stands behind the code box.
    m_bindCode->move(m_codeWidget->x() + (on ? m_codeWidget->width() : 0), m_bindCode->y());
    ShowLink();
}

void ShareFileWnd::SetExpiryRowHidden(bool hide)
{
    // The shift is relative, so a repeated call with the same state must not move the container
    // again. Hiding moves it up by 20 + 5 = 25, from 180 to 155.
    if (m_fExTime->isHidden() == hide)
        return;
    m_fExTime->setHidden(hide);
    m_expiryCaption->setHidden(hide);
    const int shift = m_fExTime->height() + 5;
    m_widget2->move(m_widget2->x(), m_widget2->y() + (hide ? -shift : shift));
}

void ShareFileWnd::SetCustomCodeHidden(bool hide)
{
    // As with the expiry row, this check keeps the relative shifts from adding up. Hiding the 70
    // pixel radio moves the change button from 140 to 70, narrows the box from 166 to 96 and moves
    // the switch from 266 to 196.
    if (m_customRadio->isHidden() == hide)
        return;
    m_customRadio->setHidden(hide);
    const int shift = hide ? -m_customRadio->width() : m_customRadio->width();
    m_changeCode->move(m_changeCode->x() + shift, m_changeCode->y());
    m_codeWidget->setFixedWidth(m_codeWidget->width() + shift);
    m_bindCode->move(m_bindCode->x() + shift, m_bindCode->y());
}

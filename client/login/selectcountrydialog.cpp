/*
 * Fetches the country list once, during construction, and lets the user pick from one group at a
 * time. The entries sit in a multimap keyed by group label, and those labels are also the
 * navigator buttons' texts, which ties a button to its entries. A navigator click refills a
 * reusable set of country buttons; a country click looks its position up in the same group, stores
 * the entry and accepts. Callers read the result through GetSelection afterwards.
 */
#include "selectcountrydialog.h"

#include "PassportRequests.h"
#include "client/api/Requester.h"
#include "client/widgets/TextMeasures.h"
#include "common/Logger.h"
#include "common/widgets/CLabelButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace {
// The common group plus the 26 letters.
constexpr int kGroupCount = 27;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 36;
constexpr int kButtonsPerRow = 4;
constexpr int kRowStep = 48;
const QColor kBlue(0x00, 0x73, 0xff);
const QColor kGreyText(0x55, 0x55, 0x55);

// Unchecks the button at *stored and checks the one at index, each when it
// exists; index is stored either way.
void MoveCheck(const QList<CLabelButton *> &buttons, int *stored, int index)
{
    // Unchecking comes first, so choosing the same index again leaves it checked.
    if (*stored >= 0 && *stored < buttons.size())
        buttons[*stored]->SetChecked(false);
    if (index >= 0 && index < buttons.size())
        buttons[index]->SetChecked(true);
    *stored = index;
}
} // namespace

// The order counts: SetBackButtonText needs the button from BuildForm, FindGroupOf needs both the
// fetched groups and the navigator, and ShowGroup compares with the code stored in m_selected. If
// the fetch fails, the dialog still opens, with empty groups.
selectcountrydialog::selectcountrydialog(QWidget *parent, int mode, QString countryCode)
    : CBaseDialog(parent)
{
    BuildForm();
    SetTitle(QStringLiteral("选择国家或地区"));
    m_selected.countryCode = countryCode;
    SetBackButtonText(mode);
    LayoutTitleBar();
    getCountryList();
    m_navigatorIndex = -1;
    m_countryIndex = -1;
    BuildNavigator();
    const int group = FindGroupOf(countryCode);
    SelectNavigatorButton(group);
    ShowGroup(group);
}

void selectcountrydialog::BuildForm()
{
    setFixedSize(550, 440);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widget"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The selector names the panel, so the grey does not spread to the button inside it.
    panel->setStyleSheet(QStringLiteral("QWidget#widget{background-color:rgb(242, 242, 242);}"));
    // One pixel short of the dialog's edges on three sides, so the frame stays whole.
    panel->setGeometry(1, 374, width() - 2, height() - 375);
    m_backButton = new QPushButton(panel);
    m_backButton->setObjectName(QStringLiteral("button"));
    m_backButton->setGeometry(164, 17, 220, 30);
    m_backButton->setCursor(Qt::PointingHandCursor);
    m_backButton->setStyleSheet(
        QStringLiteral("QPushButton{border-radius:4px;background-color:#2777f8;color:#ffffff;}"
                       "QPushButton:hover{background-color:#2666e3;}"));
    connect(m_backButton, &QPushButton::clicked, this, &selectcountrydialog::on_button_clicked);
}

void selectcountrydialog::SetBackButtonText(int mode)
{
    switch (mode) {
    case 0:
        m_backButton->setText(QStringLiteral("使用账号登录"));
        break;
    case 1:
        m_backButton->setText(QStringLiteral("返回短信登录"));
        break;
    case 2:
        m_backButton->setText(QStringLiteral("返回注册"));
        break;
    default:
        m_backButton->setText(QStringLiteral("返回"));
    }
}

QString selectcountrydialog::GetGroupLabel(int index)
{
    if (index == 0)
        return QStringLiteral("常用国家/地区");
    // Index 1 gives 65, the letter A, and index 26 gives 90, the letter Z.
    return QString(QChar(64 + index));
}

// Before a country is picked this holds the code passed to the constructor. The bottom button sets
// the dial code to 0 but leaves that country code in place.
void selectcountrydialog::GetSelection(CountryInfo *out) const
{
    *out = m_selected;
}

// The reply is parsed as soon as Post returns, so the constructor waits for the host. Without an
// answer or a readable list, m_groups stays untouched.
bool selectcountrydialog::getCountryList()
{
    QByteArray reply;
    const bool answered = PassportRequests::Post(
        QStringLiteral("/app/1.0/windows/1.0/check/countries"),
        Requester::FormText({{QStringLiteral("lang"), QStringLiteral("cn")}}),
        &reply,
        [](const QByteArray &text) {
            Logger::GetInstance()->Write(
                LOG_DEBUG, "selectcountrydialog::getCountryList response is %s", text.constData());
        });
    PassportRequests::CountryList list;
    if (!answered || !PassportRequests::ParseCountries(reply, &list))
        return false;
    // A common country goes in twice, under the common label and under its letter. The multimap
    // keeps duplicates, so one that the host also repeats in the full list would show twice under
    // that letter.
    for (const PassportRequests::CountryEntry &entry : qAsConst(list.common)) {
        m_groups.insert(GetGroupLabel(0), entry.country);
        m_groups.insert(entry.word, entry.country);
    }
    for (const PassportRequests::CountryEntry &entry : qAsConst(list.all))
        m_groups.insert(entry.word, entry.country);
    return true;
}

void selectcountrydialog::BuildNavigator()
{
    const auto *separator = findChild<QFrame *>(QStringLiteral("titleSeparator"));
    // QRect::bottom() is the last row inside the rectangle, so adding 2 leaves one clear row below
    // the separator.
    const int top = separator ? separator->geometry().bottom() + 2 : 42;
    m_navigatorBar = new QWidget(this);
    m_navigatorBar->setGeometry(1, top, width() - 2, 30);
    auto *layout = new QHBoxLayout(m_navigatorBar);
    layout->setContentsMargins(10, 0, 10, 0);
    for (int i = 0; i < kGroupCount; ++i) {
        auto *button = new CLabelButton(m_navigatorBar);
        button->SetText(GetGroupLabel(i));
        button->SetData(i);
        button->setFixedHeight(m_navigatorBar->height());
        button->SetColors(Qt::white, Qt::white, Qt::white, kGreyText, kBlue);
        connect(button, &CLabelButton::clicked, this, &selectcountrydialog::on_navigator_clicked);
        layout->addWidget(button);
        m_navigatorButtons.append(button);
    }
}

// The set only grows, and spare buttons are hidden rather than deleted. Buttons are just appended,
// so the position stored as data stays valid for on_country_clicked.
void selectcountrydialog::EnsureCountryButtons(int count)
{
    while (m_countryButtons.size() < count) {
        auto *button = new CLabelButton(this);
        button->SetBorderColors(QColor(0xce, 0xce, 0xce), kBlue);
        button->SetColors(Qt::white, kBlue, kBlue, kGreyText, Qt::white);
        button->SetData(m_countryButtons.size());
        button->setFixedSize(kButtonWidth, kButtonHeight);
        connect(button, &CLabelButton::clicked, this, &selectcountrydialog::on_country_clicked);
        m_countryButtons.append(button);
    }
}

void selectcountrydialog::ShowGroup(int index)
{
    // For one key, values() lists the latest insertion first, so the grid runs in the reverse of
    // the order of insertion.
    const QList<CountryInfo> entries = m_groups.values(GetGroupLabel(index));
    EnsureCountryButtons(entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        CLabelButton *button = m_countryButtons[i];
        button->SetText(ElideText(entries[i].name, Qt::ElideRight, button->width() - 10));
        button->SetChecked(false);
        button->show();
        if (entries[i].countryCode == m_selected.countryCode)
            SelectCountryButton(i);
    }
    for (int i = entries.size(); i < m_countryButtons.size(); ++i)
        m_countryButtons[i]->hide();
    PlaceCountryButtons();
}

void selectcountrydialog::PlaceCountryButtons()
{
    // Four buttons of 110 take 440 of the 550 pixels, and the five gaps share the rest: 22 each.
    // Button 6 falls in column 2, row 1, at x 286 and 48 below the top row.
    const int gap = (width() - 440) / 5;
    const int top = m_navigatorBar->geometry().bottom() + 20;
    for (int i = 0; i < m_countryButtons.size(); ++i) {
        CLabelButton *button = m_countryButtons[i];
        // Shown buttons form an unbroken run from the start, so the first hidden one ends the
        // work. isVisible() would not do here: it is false for them all until the dialog itself is
        // shown.
        if (button->isHidden())
            break;
        const int column = i % kButtonsPerRow;
        const int row = i / kButtonsPerRow;
        button->move(gap + column * (kButtonWidth + gap), top + row * kRowStep);
    }
}

void selectcountrydialog::SelectCountryButton(int index)
{
    MoveCheck(m_countryButtons, &m_countryIndex, index);
}

void selectcountrydialog::SelectNavigatorButton(int index)
{
    MoveCheck(m_navigatorButtons, &m_navigatorIndex, index);
}

// Walks the map in key order, where Latin letters sort before the common label, so a common
// country opens under its letter. An empty or unknown code, or a key that no button carries, gives
// group 0.
int selectcountrydialog::FindGroupOf(const QString &countryCode) const
{
    if (countryCode.isEmpty())
        return 0;
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it) {
        if (it.value().countryCode != countryCode)
            continue;
        for (int i = 0; i < m_navigatorButtons.size(); ++i) {
            if (m_navigatorButtons[i]->text() == it.key())
                return i;
        }
        return 0;
    }
    return 0;
}

void selectcountrydialog::on_button_clicked()
{
    m_selected.dialCode = 0;
    accept();
}

void selectcountrydialog::on_navigator_clicked()
{
    const auto *button = qobject_cast<CLabelButton *>(sender());
    if (!button)
        return;
    // The old position was counted in the group now being left.
    m_countryIndex = -1;
    const int index = button->GetData().toInt();
    SelectNavigatorButton(index);
    ShowGroup(index);
    // The notch under the current group is drawn by the dialog itself, so the dialog must repaint.
    update();
}

void selectcountrydialog::on_country_clicked()
{
    const auto *button = qobject_cast<CLabelButton *>(sender());
    if (!button)
        return;
    const int index = button->GetData().toInt();
    SelectCountryButton(index);
    // Must be the same lookup that ShowGroup made, because the button knows only its position in
    // that list. m_navigatorIndex names the group on show, as it is set just before each ShowGroup
    // call.
    const QList<CountryInfo> entries = m_groups.values(GetGroupLabel(m_navigatorIndex));
    if (index < 0 || index >= entries.size())
        return;
    m_selected = entries[index];
    accept();
}

// The rule under the navigator carries a small notch under the current group.
void selectcountrydialog::paintEvent(QPaintEvent *event)
{
    CBaseDialog::paintEvent(event);
    // The bar stays null until BuildNavigator has run, and the notch is placed from it.
    if (!m_navigatorBar)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(240, 240, 240));
    painter.setBrush(Qt::NoBrush);
    const int y = m_navigatorBar->geometry().bottom() + 3;
    int a = 0;
    if (m_navigatorIndex >= 0 && m_navigatorIndex < m_navigatorButtons.size()) {
        const CLabelButton *checked = m_navigatorButtons[m_navigatorIndex];
        a = checked->x() + checked->width() / 2;
    }
    // Four strokes make the rule and its notch. With a button centre at 110 the line runs from 5
    // to 106, dips 4 pixels at 110, returns at 114 and goes on to 540.
    painter.drawLine(5, y, a - 4, y);
    painter.drawLine(a - 4, y, a, y + 4);
    painter.drawLine(a, y + 4, a + 4, y);
    painter.drawLine(a + 4, y, width() - 10, y);
}

/*
 * Builds the dialog's controls, connects their clicks and carries out what each click asks for. A
 * handler that changes the share reads the wanted value from the controls and sends it through
 * ApplyDuration or ApplyReceiveCode. It then either records the choice as applied or shows an
 * error and leaves or puts the controls as they were. m_appliedDuration and m_appliedCode hold the
 * button ids the service last accepted, so they are what a refused click returns to. The controls
 * exist only after BuildForm, which therefore runs before the connections are made.
 */
#include "ShareFileWnd.h"

#include "CVisitCodeWnd.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
// Left edges of the caption and value columns. The controls in the lower container use the same
// columns, because that container starts at x 0 of the dialog.
constexpr int kCaptionX = 30;
constexpr int kValueX = 100;
constexpr int kRowHeight = 20;
constexpr int kSwitchWidth = 30;
constexpr int kSwitchHeight = 18;
constexpr int kCodeRadioWidth = 70;
constexpr int kChangeButtonSide = 16;
} // namespace

ShareFileWnd::ShareFileWnd(QWidget *parent)
    : CBaseDialog(parent)
    , m_durations(new QButtonGroup)
    , m_codes(new QButtonGroup)
{
    BuildForm();
    // The ids 1 and 2 are used as plain numbers elsewhere: m_appliedCode starts at 1, and
    // on_btnChangeVerifycode_clicked sets it to 2. Change them together.
    m_codes->addButton(m_systemRadio, 1);
    m_codes->addButton(m_customRadio, 2);
    // The radios are connected through clicked, not toggled. setChecked() from code does not emit
    // clicked, so filling the dialog or undoing a refused choice sends no request.
    connect(m_systemRadio, &QRadioButton::clicked, this, &ShareFileWnd::onClickReceiveBtn);
    connect(m_customRadio, &QRadioButton::clicked, this, &ShareFileWnd::onClickReceiveBtn);
    connect(m_copy, &CLabelButton::clicked, this, &ShareFileWnd::on_copyBtn_clicked);
    connect(
        m_changeCode, &CLabelButton::clicked, this, &ShareFileWnd::on_btnChangeVerifycode_clicked);
    connect(
        m_bindCode, &CheckButton::clicked, this, &ShareFileWnd::on_checkBindReceiveCode_clicked);
    connect(m_autoToken, &CheckButton::clicked, this, &ShareFileWnd::on_checkAutotoken_clicked);
    m_tip = new CTipWindow(this);
    m_tip->SetTipSize(200, 30);
    m_tip->hide();
    SetTitle(QStringLiteral("分享文件"));
    LayoutTitleBar();
}

// The groups have no parent: their buttons belong to the dialog.
ShareFileWnd::~ShareFileWnd()
{
    // The buttons outlive the groups here: they are destroyed later, as children, by the base
    // destructor. Deleting a QButtonGroup only detaches its buttons.
    delete m_durations;
    delete m_codes;
}

// The fixed size is set first because the lower container takes its width from width(). The code
// and link rows come after that container, since it is their parent.
void ShareFileWnd::BuildForm()
{
    setObjectName(QStringLiteral("ShareFileWnd"));
    setFixedSize(477, 360);
    // The radios' own background: the page the dialog opens from makes its
    // children's transparent, and the style draws a radio's circle in a shade
    // of that background, which would leave the circles out.
    setStyleSheet(QStringLiteral("ShareFileWnd{background-color:#ffffff;}"
                                 "QLabel{color:#333333;}"
                                 "QRadioButton{background-color:#ffffff;}"));
    BuildShareRows();
    // Everything below the expiry row sits in this one container, so SetExpiryRowHidden can close
    // or open the gap by moving a single widget.
    m_widget2 = new QWidget(this);
    m_widget2->setObjectName(QStringLiteral("widget2"));
    m_widget2->setGeometry(0, 180, width(), 170);
    BuildLinkRows();
    BuildCodeRows();
}

// The label belongs to parent, so callers that need no later access, such as those for fixed
// captions, can drop the returned pointer.
QLabel *
ShareFileWnd::AddLabel(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

CheckButton *ShareFileWnd::AddSwitch(QWidget *parent, const char *name)
{
    auto *box = new CheckButton(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->SetSelectImage(QStringLiteral("Open"));
    box->SetUnselectImage(QStringLiteral("Off"));
    // Both switches start on. FillReceiveCode later turns the access code switch off when the
    // share has no code and the switch is still shown.
    box->SetChecked(true);
    box->resize(kSwitchWidth, kSwitchHeight);
    return box;
}

void ShareFileWnd::BuildShareRows()
{
    m_fileName = AddLabel(
        this, "file_name", QStringLiteral("文件名称："), {kCaptionX, 60, 70, kRowHeight});
    m_fName = AddLabel(this, "fName", QString(), {kValueX, 60, 340, kRowHeight});
    m_fileSize = AddLabel(
        this, "file_size", QStringLiteral("文件大小："), {kCaptionX, 90, 70, kRowHeight});
    m_fSize = AddLabel(this, "fSize", QString(), {kValueX, 90, 340, kRowHeight});
    m_durationCaption = AddLabel(
        this, "file_exprie_time", QStringLiteral("有效期："), {kCaptionX, 120, 70, kRowHeight});
    // This radio becomes the first duration option. It stays hidden until BuildDurationOptions
    // gives it a text, and its position is the starting point from which PlaceDurationOptions lays
    // out the whole row.
    m_radioBtn1 = new QRadioButton(this);
    m_radioBtn1->setObjectName(QStringLiteral("radioBtn1"));
    m_radioBtn1->setGeometry(kValueX, 120, 60, kRowHeight);
    m_radioBtn1->hide();
    // Shares its place with the duration radios: a renewed share shows its duration here as plain
    // text, while a new share hides this label and offers the radios.
    m_fexpireTime = AddLabel(this, "fexpireTime", QString(), {kValueX, 120, 340, kRowHeight});
    m_expiryCaption = AddLabel(
        this, "file_expect_time", QStringLiteral("过期时间："), {kCaptionX, 150, 70, kRowHeight});
    m_fExTime = AddLabel(this, "fExTime", QString(), {kValueX, 150, 340, kRowHeight});
}

void ShareFileWnd::BuildLinkRows()
{
    AddLabel(m_widget2, "share", QStringLiteral("分享"), {kCaptionX, 5, 70, kRowHeight});
    m_textEdit = new QLineEdit(m_widget2);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    m_textEdit->setGeometry(kValueX, 0, 262, 30);
    m_textEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // The link is only shown here. Copying through the button takes the text from BuildLinkText
    // again, not from this field.
    m_textEdit->setReadOnly(true);
    m_textEdit->setStyleSheet(
        QStringLiteral("QLineEdit{border:1px solid #dedede;border-radius:4px;padding-left:4px;}"));
    m_copy = new CLabelButton(m_widget2);
    m_copy->setObjectName(QStringLiteral("copy"));
    m_copy->setGeometry(372, 0, 75, 30);
    m_copy->SetText(QStringLiteral("复制"));
    m_copy->SetColors(QColor(0x27, 0x77, 0xF8),
                      QColor(0x26, 0x66, 0xE3),
                      QColor(0x26, 0x66, 0xE3),
                      Qt::white,
                      Qt::white);
    m_copy->SetRadius(4);
}

void ShareFileWnd::BuildCodeRows()
{
    AddLabel(
        m_widget2, "labelreceivecode", QStringLiteral("访问码："), {kCaptionX, 50, 70, kRowHeight});
    m_codeWidget = new QWidget(m_widget2);
    m_codeWidget->setObjectName(QStringLiteral("widget_receivecode"));
    m_codeWidget->setGeometry(kValueX, 50, 0, kRowHeight);
    // Room for two radios, the change button and a gap: 2 * 70 + 16 + 10 = 166. The width must be
    // set before the switch is placed, because the switch goes right behind this box, at x 100 +
    // 166 = 266.
    m_codeWidget->setFixedWidth(2 * kCodeRadioWidth + kChangeButtonSide + 10);
    m_systemRadio = new QRadioButton(m_codeWidget);
    m_systemRadio->setObjectName(QStringLiteral("radiosysreceivecode"));
    m_systemRadio->setGeometry(0, 0, kCodeRadioWidth, kRowHeight);
    m_customRadio = new QRadioButton(m_codeWidget);
    m_customRadio->setObjectName(QStringLiteral("radiocustomreceivecode"));
    m_customRadio->setGeometry(kCodeRadioWidth, 0, kCodeRadioWidth, kRowHeight);
    m_changeCode = new CLabelButton(m_codeWidget);
    m_changeCode->setObjectName(QStringLiteral("btnChangeVerifycode"));
    // A 16 pixel button in a 20 pixel row is centred by an offset of 2. The 18 pixel switches
    // below get an offset of 1 in the same way, hence 51 and 91.
    m_changeCode->setGeometry(2 * kCodeRadioWidth, 2, kChangeButtonSide, kChangeButtonSide);
    m_changeCode->SetBackgroundImages(QStringLiteral("Share_bgfwm_blue"),
                                      QStringLiteral("Share_bgfwm_blue"),
                                      QStringLiteral("Share_bgfwm_blue"));
    m_changeCode->SetTipText(QStringLiteral("变更访问码"));
    // Lies at the same spot as m_codeWidget. FillReceiveCode hides one of the two, depending on
    // whether the service lets the user choose the code.
    m_receiveCode = AddLabel(m_widget2, "receivecode", QString(), {kValueX, 50, 60, kRowHeight});
    m_bindCode = AddSwitch(m_widget2, "checkBindReceiveCode");
    m_bindCode->move(m_codeWidget->x() + m_codeWidget->width(), 51);
    m_autoTokenCaption = AddLabel(m_widget2,
                                  "labelAutotoken",
                                  QStringLiteral("分享链接自动填充口令："),
                                  {kCaptionX, 90, 200, kRowHeight});
    m_autoToken = AddSwitch(m_widget2, "checkAutotoken");
    // The switch follows the measured caption text, not the 200 pixel label: with a text 150
    // pixels wide it stands at 30 + 150 + 10 = 190. It is created after the label, so it lies
    // above it where the two overlap.
    m_autoToken->move(
        kCaptionX
            + QFontMetrics(m_autoTokenCaption->font()).horizontalAdvance(m_autoTokenCaption->text())
            + 10,
        91);
}

void ShareFileWnd::ShowToast(const QString &text, int kind)
{
    m_tip->SetText(text, kind);
    m_tip->UpdatePosition();
    m_tip->ShowTip();
    // Keeps the message above sibling widgets, including duration radios created after it.
    m_tip->raise();
}

void ShareFileWnd::on_copyBtn_clicked()
{
    QApplication::clipboard()->setText(BuildLinkText(true));
    ShowToast(QStringLiteral("复制成功"), CTipWindow::Success);
}

// A click on the option already applied sends nothing. Otherwise ApplyDuration reads the new
// choice from the group itself, so the radio must already be checked when this runs, as it is on
// clicked.
void ShareFileWnd::onClickShareBtn()
{
    const int checked = m_durations->checkedId();
    if (checked == m_appliedDuration)
        return;
    if (ApplyDuration()) {
        ShowToast(QStringLiteral("变更成功"), CTipWindow::Success);
        m_appliedDuration = checked;
        return;
    }
    ShowToast(QStringLiteral("变更失败"), CTipWindow::Error);
    // With 7 applied and 30 refused, button(7) is checked again and the group unchecks 30. When
    // nothing was applied yet the id is -1, button() returns null and there is nothing to restore.
    if (QAbstractButton *applied = m_durations->button(m_appliedDuration))
        applied->setChecked(true);
}

// CurrentReceiveCode reads the radio just clicked, so its text is what goes to the service. The
// link is rebuilt only after acceptance, since it contains the code.
void ShareFileWnd::onClickReceiveBtn()
{
    const int checked = m_codes->checkedId();
    if (checked == m_appliedCode)
        return;
    QString error;
    if (ApplyReceiveCode(CurrentReceiveCode(), &error)) {
        ShowToast(QStringLiteral("变更成功"), CTipWindow::Success);
        m_appliedCode = checked;
        ShowLink();
        return;
    }
    // The service's own message is preferred; the general text covers a refusal that came without
    // one.
    ShowToast(error.isEmpty() ? QStringLiteral("变更失败") : error, CTipWindow::Error);
    if (QAbstractButton *applied = m_codes->button(m_appliedCode))
        applied->setChecked(true);
}

// Lets the user type a code and applies it before any control changes, so a cancelled editor or a
// refused code leaves the radios and the link as they were.
void ShareFileWnd::on_btnChangeVerifycode_clicked()
{
    CVisitCodeWnd editor(this, CurrentReceiveCode());
    if (editor.exec() != QDialog::Accepted)
        return;
    const QString code = editor.GetNewCode();
    QString error;
    if (!ApplyReceiveCode(code, &error)) {
        ShowToast(error.isEmpty() ? QStringLiteral("变更失败") : error, CTipWindow::Error);
        return;
    }
    ShowToast(QStringLiteral("变更成功"), CTipWindow::Success);
    // Brings the custom radio back if the share had no custom code so far, which also moves the
    // change button and the switch to the right again.
    SetCustomCodeHidden(false);
    m_customRadio->setText(code);
    m_customRadio->setChecked(true);
    // setChecked() does not run onClickReceiveBtn, so the applied id is recorded by hand. Without
    // it, a later click on the custom radio would send the same code again.
    m_appliedCode = 2;
    ShowLink();
}

void ShareFileWnd::on_checkBindReceiveCode_clicked()
{
    QString error;
    if (ApplyReceiveCode(CurrentReceiveCode(), &error)) {
        // Runs only after acceptance, because it arranges the code row and rebuilds the link from
        // the switch's new state.
        UpdateCodeArea();
        return;
    }
    ShowToast(error.isEmpty() ? QStringLiteral("设置失败") : error, CTipWindow::Error);
    m_bindCode->SetChecked(!m_bindCode->IsChecked());
}

void ShareFileWnd::on_checkAutotoken_clicked()
{
    // Filling in the password only changes the link text, so no request is needed.
    ShowLink();
}

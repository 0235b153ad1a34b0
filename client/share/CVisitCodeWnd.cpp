/*
 * Builds a small fixed-size dialog that takes a new four-character code and closes as accepted
 * only when the code is complete. The constructor creates the form, then the buttons, and then
 * connects the signals, which needs the widgets and their object names in place. A hint and a
 * warning share one line: confirming an incomplete code shows the warning, and the next edit
 * brings the hint back. The caller reads the code through GetNewCode after exec.
 */
#include "CVisitCodeWnd.h"

#include "client/core/DataCenter.h"
#include "common/widgets/CLabelButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>

namespace {
const int kCodeLength = 4;
const int kLeft = 40;
const int kEditLeft = 124;
const int kHintRightMargin = 8;

QLabel *Caption(QWidget *parent, const char *name, const QString &text, int y)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(kLeft, y, 80, 28);
    return label;
}

// With the caption ending at x = 40 + 80 = 120, the field starts 4 pixels later and ends at 124 +
// 168 = 292, level with the right edge of the OK button.
QLineEdit *CodeEdit(QWidget *parent, const char *name, int y)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(kEditLeft, y, 168, 28);
    return edit;
}

// Needs the parent's final width, so the dialog's size must be set first: 332 - 40 - 8 gives a
// label 284 pixels wide.
QLabel *HintLine(QWidget *parent, const char *name, const QString &text, const QString &style)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Up to the dialog's right edge: in the program's font the texts are
    // wider than the edit fields above them.
    label->setGeometry(kLeft, 126, parent->width() - kLeft - kHintRightMargin, 20);
    label->setStyleSheet(style);
    return label;
}
} // namespace

CVisitCodeWnd::CVisitCodeWnd(QWidget *parent, QString currentCode)
    : CBaseDialog(parent)
{
    BuildForm(currentCode);
    BuildButtons();
    // Connects on_newlineEdit_textChanged through the object name "newlineEdit"; renaming the
    // field or the slot breaks that link without a compile error. The button slots don't follow
    // the on_<object>_<signal> pattern and are connected by hand below.
    QMetaObject::connectSlotsByName(this);
    connect(m_ok, &CLabelButton::clicked, this, &CVisitCodeWnd::onConfirmBtnClick);
    connect(m_cancel, &CLabelButton::clicked, this, &CVisitCodeWnd::onCancelBtnClick);
    SetTitle(QStringLiteral("变更访问码"));
    LayoutTitleBar();
    // Typing goes straight into the new code.
    m_newCode->setFocus();
}

void CVisitCodeWnd::BuildForm(const QString &currentCode)
{
    setObjectName(QStringLiteral("VisitCodeWnd"));
    setFixedSize(332, 206);
    setWindowTitle(QStringLiteral("变更访问码"));
    Caption(this, "oldcode", QStringLiteral("当前访问码"), 52);
    QLineEdit *old = CodeEdit(this, "oldlineEdit", 52);
    old->setText(currentCode);
    // The current code is there to be read, not edited.
    old->setEnabled(false);
    old->setStyleSheet(QStringLiteral("border:none;"));
    Caption(this, "newcode", QStringLiteral("新设访问码"), 90);
    m_newCode = CodeEdit(this, "newlineEdit", 90);
    // The validator blocks other characters and a fifth one, but lets a partial code such as "a1"
    // stand while typing, so the length is checked again on confirming. The edit field owns it as
    // its parent.
    m_newCode->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^[A-Za-z0-9]{4}$")), m_newCode));
    QString menu;
    DataCenter::GetInstance()->GetMenuStyle(&menu);
    m_newCode->setStyleSheet(
        menu + QStringLiteral("QLineEdit{border:1px solid #dedede;border-radius:4px;}"));
    m_tip = HintLine(this,
                     "tip",
                     QStringLiteral("*新访问码统一4位，只允许输入字母和数字"),
                     QStringLiteral("color:rgb(236, 90, 63);"));
    m_warning = HintLine(
        this, "warning", QStringLiteral("请输入完整访问码"), QStringLiteral("color:red;"));
    // Occupies the same rectangle as the tip, so one of the two has to be hidden.
    m_warning->hide();
}

void CVisitCodeWnd::BuildButtons()
{
    m_ok = new CLabelButton(this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->SetText(QStringLiteral("确定"));
    m_ok->SetColors(
        QColor(39, 119, 248), QColor(38, 102, 227), QColor(38, 102, 227), Qt::white, Qt::white);
    m_ok->SetRadius(4);
    m_ok->setGeometry(212, 160, 80, 28);
    m_cancel = new CLabelButton(this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->SetText(QStringLiteral("取消"));
    m_cancel->SetColors(Qt::white,
                        QColor(0x00, 0x73, 0xff),
                        QColor(0x00, 0x73, 0xff),
                        QColor(0x55, 0x55, 0x55),
                        Qt::white);
    m_cancel->SetBorderColors(QColor(0xce, 0xce, 0xce), QColor(0x00, 0x73, 0xff));
    m_cancel->SetRadius(4);
    m_cancel->setGeometry(120, 160, 80, 28);
    m_cancel->setFocusPolicy(Qt::StrongFocus);
}

void CVisitCodeWnd::SetBatchMode()
{
    SetTitle(QStringLiteral("批量变更访问码"));
    // The constructor laid out the title bar for the shorter title, so it is laid out again.
    LayoutTitleBar();
    m_tip->setText(QStringLiteral("*变更后，所选分享链接将统一使用该访问码"));
}

QString CVisitCodeWnd::GetNewCode() const
{
    return m_newCode->text();
}

// Return takes the same path as the OK button, including the length check.
void CVisitCodeWnd::OnReturnPressed()
{
    onConfirmBtnClick();
}

void CVisitCodeWnd::onConfirmBtnClick()
{
    // The validator has already limited the characters, so the length alone tells whether the code
    // is complete. Otherwise the dialog stays open with the warning in place of the tip.
    if (m_newCode->text().size() == kCodeLength) {
        accept();
        return;
    }
    m_tip->hide();
    m_warning->show();
}

void CVisitCodeWnd::onCancelBtnClick()
{
    reject();
}

void CVisitCodeWnd::on_newlineEdit_textChanged(const QString &)
{
    m_warning->hide();
    m_tip->show();
}

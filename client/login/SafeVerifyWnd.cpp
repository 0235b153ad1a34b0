/*
 * Runs the security-key dialog: OK and Return share one length check, which either accepts the
 * dialog or shows the red warning, and editing the key hides the warning again.
 */
#include "SafeVerifyWnd.h"

#include "SafeVerifyForm.h"
#include "common/widgets/CLabelButton.h"

#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int kKeyLength = 6;
}

SafeVerifyWnd::SafeVerifyWnd(QWidget *parent)
    : CBaseDialog(parent)
    , m_form(new SafeVerifyForm)
{
    m_form->SetupUi(this);
    // Needs the object names from SetupUi. It links on_oldlineEdit_textChanged; the two buttons
    // are connected explicitly below.
    QMetaObject::connectSlotsByName(this);
    SetTitle(QStringLiteral("安全验证"));
    LayoutTitleBar();
    connect(m_form->cancel, &CLabelButton::clicked, this, &SafeVerifyWnd::onCancelClick);
    connect(m_form->ok, &CLabelButton::clicked, this, &SafeVerifyWnd::onOkClick);
}

SafeVerifyWnd::~SafeVerifyWnd()
{
    // Frees the struct alone; the widgets are children of the dialog.
    delete m_form;
}

QString SafeVerifyWnd::GetSafeKey() const
{
    return m_form->oldlineEdit->text();
}

void SafeVerifyWnd::onOkClick()
{
    const QString key = m_form->oldlineEdit->text();
    if (key.size() == kKeyLength) {
        accept();
        return;
    }
    m_form->warning->setText(key.isEmpty() ? QStringLiteral("请输入安全密钥")
                                           : QStringLiteral("请输入6位数字安全密钥"));
    m_form->warning->show();
}

void SafeVerifyWnd::onCancelClick()
{
    close();
}

void SafeVerifyWnd::OnReturnPressed()
{
    onOkClick();
}

void SafeVerifyWnd::on_oldlineEdit_textChanged(QString)
{
    m_form->warning->hide();
}

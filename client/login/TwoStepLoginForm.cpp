/*
 * Builds the children of the two-step dialog at fixed pixel positions and keeps their pointers in
 * the struct, while the dialog owns the widgets. SetupUi has to come before any use of the
 * pointers or connection by name.
 */
#include "TwoStepLoginForm.h"

#include "client/widgets/myLineEditWithWarning.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace {
// The disabled rule gives a button a paler blue while it cannot be pressed, which a plain
// background colour would not show.
const QString kBlueButton
    = QStringLiteral("QPushButton{background-color:#2777f8;color:#ffffff;border-radius:4px;}"
                     "QPushButton:hover{background-color:#2666e3;}"
                     "QPushButton:disabled{background-color:#a9c6fb;}");

QPushButton *MakeButton(QDialog *dialog, const char *name, const QString &text, const QRect &at)
{
    auto *button = new QPushButton(text, dialog);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(at);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(kBlueButton);
    return button;
}
} // namespace

void TwoStepLoginForm::SetupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("twosteplogindialog"));
    dialog->setFixedSize(399, 201);

    labelTip = new QLabel(QStringLiteral("该操作需要进行手机短信验证"), dialog);
    labelTip->setObjectName(QStringLiteral("labelTip"));
    labelTip->setGeometry(20, 20, 261, 31);

    labelMobile = new QLabel(QStringLiteral("138****0000"), dialog);
    labelMobile->setObjectName(QStringLiteral("labelMobile"));
    labelMobile->setGeometry(20, 52, 151, 33);

    editVerifyCode = new myLineEditWithWarning(dialog);
    editVerifyCode->setObjectName(QStringLiteral("editVerifyCode"));
    editVerifyCode->setGeometry(20, 90, 191, 31);
    editVerifyCode->setPlaceholderText(QStringLiteral("短信验证码"));

    // The code field spans 20 to 211 and this button 220 to 371; the confirm button below runs
    // from 20 to 371, so both rows share their outer edges.
    btnVerifyCode
        = MakeButton(dialog, "btnVerifyCode", QStringLiteral("获取验证码"), {220, 90, 151, 31});
    btnConfirm = MakeButton(dialog, "btnConfirm", QStringLiteral("确定"), {20, 140, 351, 31});
}

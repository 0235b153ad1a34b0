/*
 * Builds the children of the security-key dialog at fixed pixel positions and keeps their pointers
 * in the struct. The dialog is the parent of the widgets and deletes them; the struct owns
 * nothing. SetupUi has to run before the pointers are used and before slots are connected by name,
 * since that step looks children up by object name.
 */
#include "SafeVerifyForm.h"

#include "common/widgets/CLabelButton.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

void SafeVerifyForm::SetupUi(QDialog *dialog)
{
    // The style sheet below selects by this name, so border and background fall on the dialog and
    // not on its children; change both together.
    dialog->setObjectName(QStringLiteral("SafeVerifyWnd"));
    dialog->setFixedSize(362, 198);
    dialog->setStyleSheet(QStringLiteral(
        "\nQWidget#SafeVerifyWnd\n{\nborder:1px solid #aaaaaa;\nbackground-color:#ffffff;\n\n}"));

    oldcode = new QLabel(QStringLiteral("请输入6位数字安全密钥："), dialog);
    oldcode->setObjectName(QStringLiteral("oldcode"));
    // As wide as the warning below: a narrower prompt cuts its last characters
    // off with wider CJK fonts.
    oldcode->setGeometry(100, 61, 211, 20);

    oldlineEdit = new QLineEdit(dialog);
    oldlineEdit->setObjectName(QStringLiteral("oldlineEdit"));
    oldlineEdit->setGeometry(100, 93, 171, 20);
    oldlineEdit->setStyleSheet(QStringLiteral("border:1px solid #dddddd;"));
    oldlineEdit->setEchoMode(QLineEdit::Password);
    // Stops non-digits and a seventh digit as they are typed. A shorter entry such as 123 counts
    // as intermediate and can stay in the field, so the length still has to be checked on
    // confirmation.
    oldlineEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9]{6}$")), oldlineEdit));

    warning = new QLabel(QStringLiteral("请输入安全密钥"), dialog);
    warning->setObjectName(QStringLiteral("warning"));
    warning->setGeometry(100, 120, 211, 16);
    warning->setStyleSheet(QStringLiteral("color:red;"));
    warning->hide();

    cancel = new CLabelButton(dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(217, 157, 60, 26);
    cancel->SetText(QStringLiteral("取消"));
    cancel->SetBorderColors(QColor(0xce, 0xce, 0xce), QColor(0x00, 0x73, 0xff));
    cancel->SetColors(Qt::white,
                      QColor(0x00, 0x73, 0xff),
                      QColor(0x00, 0x73, 0xff),
                      QColor(0x55, 0x55, 0x55),
                      Qt::white);

    ok = new CLabelButton(dialog);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(287, 157, 60, 26);
    ok->SetText(QStringLiteral("确定"));
    ok->SetColors(QColor(0x27, 0x77, 0xf8),
                  QColor(0x26, 0x66, 0xe3),
                  QColor(0x26, 0x66, 0xe3),
                  Qt::white,
                  Qt::white);
}

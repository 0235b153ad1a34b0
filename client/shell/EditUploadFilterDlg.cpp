/*
 * Shows the upload filter as editable text, one file type per line, and gives the edited lines
 * back as a list. The constructor builds the form and fills it from the settings. Nothing is saved
 * here: the buttons only close the dialog with a result, and whoever opened it reads the list.
 */
#include "EditUploadFilterDlg.h"

#include "client/core/SettingManager.h"
#include "client/widgets/FormChild.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace {
const char *const kOkStyle = "QPushButton{background-color:#2777f8;color:#ffffff;border:none;"
                             "border-radius:5px;}QPushButton:hover{background-color:#2666e3;}";
const char *const kCancelStyle
    = "QPushButton{border:1px solid #dedede;border-radius:5px;color:#333333;}"
      "QPushButton:hover{border:none;background-color:#2777f8;color:#ffffff;}";

QPushButton *
MakeButton(QWidget *parent, const char *name, int x, const QString &text, const char *style)
{
    // The object name matters beyond styling, as the click slots are connected by it. Both buttons
    // share one row and size, so only x differs.
    auto *button = MakeFormChild<QPushButton>(parent, name, QRect(x, 322, 80, 30));
    button->setText(text);
    button->setStyleSheet(QString::fromLatin1(style));
    // Keeps the Enter key from pressing a button that merely has the focus.
    button->setAutoDefault(false);
    return button;
}
} // namespace

EditUploadFilterDlg::EditUploadFilterDlg(QWidget *parent)
    : CBaseDialog(parent)
{
    // Must come first, since it creates the text box that the loop below fills.
    BuildForm();
    setWindowFlags(windowFlags() | Qt::Tool);
    HideTitleButtons(true, true, false);
    for (const QString &entry : SettingManager::GetInstance()->GetUploadFilter())
        m_text->append(entry);
    LayoutTitleBar();
}

void EditUploadFilterDlg::BuildForm()
{
    setObjectName(QStringLiteral("EditUploadFilterDlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(305, 373);
    auto *label = MakeFormChild<QLabel>(this, "label", QRect(15, 9, 71, 20));
    label->setText(QStringLiteral("文件类型："));
    m_text = MakeFormChild<QTextEdit>(this, "textEdit", QRect(15, 40, 275, 231));
    m_text->setStyleSheet(QStringLiteral("border:1px solid #eeeeee;\ntext-align:left;"));
    // Pasted text loses its formatting, so the box holds plain lines.
    m_text->setAcceptRichText(false);
    // As wide as the text box above: 191 pixels cut the hint in the program's font.
    auto *hint = MakeFormChild<QLabel>(this, "label_2", QRect(16, 280, 274, 20));
    hint->setText(QStringLiteral("*输入自定义，一行表示一个类型"));
    hint->setStyleSheet(QStringLiteral("color:#2777f8;"));
    MakeButton(this, "ok", 206, QStringLiteral("确定"), kOkStyle);
    MakeButton(this, "cancel", 103, QStringLiteral("取消"), kCancelStyle);
    // Connects on_ok_clicked and on_cancel_clicked to the children named ok and cancel. It must
    // run after both exist, and renaming a button or a slot breaks the link without a compile
    // error.
    QMetaObject::connectSlotsByName(this);
}

QStringList EditUploadFilterDlg::GetFilterList() const
{
    QStringList list;
    // Empty lines are dropped and spaces around an entry are trimmed: "jpg ", an empty line and
    // "png" give jpg and png.
    const QStringList lines = m_text->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        list.append(line.trimmed());
    return list;
}

void EditUploadFilterDlg::on_ok_clicked()
{
    accept();
}

void EditUploadFilterDlg::on_cancel_clicked()
{
    reject();
}

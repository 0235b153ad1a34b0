/*
 * Lets the user pick two labels, one to find and one to put in its place, and hands their ids to
 * the caller; the replacing itself is not done here. Each select button opens a label dialog,
 * whose result is stored in m_find or m_replace and shown in the matching line. The confirm button
 * is enabled once both lines have text, and OnOk asks once more before accepting. The caller reads
 * the ids with GetLabelIds after that.
 */
#include "LabelReplaceWnd.h"

#include "LableEditWnd.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/MyMessageBox.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const int kFirstRow = 60;
const int kSecondRow = kFirstRow + 55;
const QString kFrameStyle = QStringLiteral("border:1px solid #cccccc;\nborder-radius:4px;");
const QString kOkStyle = QStringLiteral(
    "QPushButton{\nborder-radius:5px;\npadding:2px;\ntext-align:center;\nborder:none;\n"
    "background-color: #2777f8;\ncolor:#ffffff;\n}\n\nQPushButton:hover{\nbackground:#2666e3;\n}");
const QString kCancelStyle = QStringLiteral(
    "QPushButton{border:1px solid #dedede;border-radius:5px;background:#ffffff;color:#333333;}"
    "QPushButton:hover{border:none;background:#2777f8;color:#ffffff;}");
// The picker's batch type that allows exactly one label.
const int kFindType = 2;

QLabel *Caption(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}
} // namespace

LabelReplaceWnd::LabelReplaceWnd(QWidget *parent)
    : CBaseDialog(parent)
{
    BuildForm();
    for (CLabelButton *button : {m_selectFind, m_selectReplace}) {
        button->SetBackgroundImages(QStringLiteral("add_frame"),
                                    QStringLiteral("add_frame_blue"),
                                    QStringLiteral("add_frame_blue"));
        connect(button, &CLabelButton::clicked, this, &LabelReplaceWnd::OnBtnClick);
    }
    connect(m_cancel, &QPushButton::clicked, this, &LabelReplaceWnd::OnCancel);
    connect(m_ok, &QPushButton::clicked, this, &LabelReplaceWnd::OnOk);
    // Nothing is picked yet; OnBtnClick enables it when both sides are filled.
    m_ok->setEnabled(false);
    SetTitle(QStringLiteral("标签替换"));
    LayoutTitleBar();
}

void LabelReplaceWnd::BuildForm()
{
    setObjectName(QStringLiteral("LabelReplaceWnd"));
    setFixedSize(450, 226);
    setWindowTitle(QStringLiteral("Form"));
    Caption(this, "label", QStringLiteral("查找标签："), QRect(39, kFirstRow, 60, 30));
    m_editFind = AddPicker("frame", "editfind", "selectfind", 109, kFirstRow);
    // AddPicker returns just the line edit, so the button is looked up by the object name passed
    // above. A name that differs would leave the pointer null for the constructor's loop.
    m_selectFind = findChild<CLabelButton *>(QStringLiteral("selectfind"));
    m_editReplace = AddPicker("frame_2", "editreplace", "selectreplace", 110, kSecondRow);
    m_selectReplace = findChild<CLabelButton *>(QStringLiteral("selectreplace"));
    Caption(this, "label_6", QStringLiteral("替换标签："), QRect(40, kSecondRow, 60, 30));
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setGeometry(329, 168, 75, 26);
    m_ok->setStyleSheet(kOkStyle);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setGeometry(226, 168, 75, 26);
    m_cancel->setStyleSheet(kCancelStyle);
}

// Builds one row: a frame with a line edit and, to its right, the small select button. Both are
// children of the frame, so their positions are relative to it.
QLineEdit *LabelReplaceWnd::AddPicker(
    const char *frameName, const char *editName, const char *buttonName, int x, int y)
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QString::fromLatin1(frameName));
    frame->setGeometry(x, y, 301, 30);
    frame->setStyleSheet(kFrameStyle);
    auto *edit = new QLineEdit(frame);
    edit->setObjectName(QString::fromLatin1(editName));
    edit->setGeometry(2, 2, 261, 26);
    // The text can come from the label dialog alone, which keeps it in step with the stored id.
    edit->setReadOnly(true);
    edit->setStyleSheet(QStringLiteral("border:none;"));
    edit->setPlaceholderText(QStringLiteral("选择标签"));
    auto *button = new CLabelButton(frame);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setGeometry(275, 8, 14, 14);
    return edit;
}

// Both pointers must be valid. An id is empty as long as its side has not been picked.
void LabelReplaceWnd::GetLabelIds(QString *findId, QString *replaceId) const
{
    *findId = m_find.id;
    *replaceId = m_replace.id;
}

// Serves both select buttons and tells them apart by the sender, so it is of use as a slot only.
void LabelReplaceWnd::OnBtnClick()
{
    const bool find = sender() == m_selectFind;
    // Mode 0 offers the full list of labels. The dialog is made anew for each pick, so an earlier
    // choice is not preselected.
    LableEditWnd picker(nullptr, 0);
    picker.SetBatchMode(kFindType, true);
    if (picker.exec() == QDialog::Accepted) {
        QString id;
        QString name;
        picker.GetFirstLabel(&id, &name);
        // GetFirstLabel leaves both strings empty when no label was chosen. The side then keeps
        // what it had, just as it does when the dialog is cancelled.
        if (!id.isEmpty() && !name.isEmpty()) {
            LabelInfo &side = find ? m_find : m_replace;
            side.id = id;
            side.name = name;
            (find ? m_editFind : m_editReplace)->setText(name);
        }
    }
    // Worked out from both lines each time: after the first pick one is still empty and the button
    // stays disabled, after the second it is enabled.
    m_ok->setEnabled(!m_editFind->text().isEmpty() && !m_editReplace->text().isEmpty());
}

void LabelReplaceWnd::OnCancel()
{
    reject();
}

void LabelReplaceWnd::OnOk()
{
    MyMessageBox box(
        this, QStringLiteral("信息提示"), QStringLiteral("该操作会替换旧标签，是否继续？"));
    // With any other answer the dialog stays open and both choices are kept.
    if (box.exec() == 1)
        accept();
}

void LabelReplaceWnd::OnReturnPressed()
{
    OnOk();
}

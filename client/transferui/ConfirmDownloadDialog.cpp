/*
 * Asks for a name and a folder and lets the download through only when the folder is writable and
 * the name is not blank. Changes to either field lead to UpdateButton, whose result, the button's
 * enabled state, is the one condition that on_btnDownload_clicked tests before accepting. The
 * folder changes through the picker alone, as its box is disabled. After acceptance the caller
 * reads the result from GetFileName and GetDownloadPath.
 */
#include "ConfirmDownloadDialog.h"

#include "client/transfer/CUtility.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kEditStyle = QStringLiteral("border:1px solid #f0f0f0;\nborder-radius:2px;");
// The dialog's own style leaves buttons without a border: say which is which,
// and show a refused download as such.
const QString kDownloadStyle
    = QStringLiteral("QPushButton{border-radius:2px;background-color:#2777f8;color:#ffffff;}"
                     "QPushButton:hover{background-color:#2666e3;}"
                     "QPushButton:disabled{background-color:#c9daf8;}");
const QString kPickStyle = QStringLiteral("QPushButton{border:1px solid #f0f0f0;border-radius:2px;}"
                                          "QPushButton:hover{border-color:#2777f8;}");

// One picker is shared by all dialogs of the process. While it is empty, PickFolder uses Qt's own
// file dialog.
ConfirmDownloadDialog::FolderPicker &Picker()
{
    static ConfirmDownloadDialog::FolderPicker picker;
    return picker;
}

// A cancelled dialog gives an empty list, which the caller takes as "keep the current folder".
QStringList PickFolder(QWidget *parent, const QString &title, const QString &start)
{
    if (Picker())
        return Picker()(parent, title, start);
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    // Qt honours this option in the Directory mode set just before.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QLabel *Caption(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

QLineEdit *Edit(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    edit->setStyleSheet(kEditStyle);
    return edit;
}

// The object name is more than a label: connectSlotsByName links a button "btnX" to the slot
// on_btnX_clicked, so renaming one side alone silently breaks the click.
QPushButton *Button(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

// The fields are filled before their signals are connected, so the first check of the path has to
// be called by hand. The slots are wired by name, which needs the named children from BuildForm.
ConfirmDownloadDialog::ConfirmDownloadDialog(QWidget *parent,
                                             QString name,
                                             QString path,
                                             bool nameEditable)
    : CBaseDialog(parent)
    , m_nameEditable(nameEditable)
{
    BuildForm();
    setWindowFlags(windowFlags() | Qt::Tool);
    HideTitleButtons(true, true, false);
    m_editName->setText(name);
    m_editName->setEnabled(nameEditable);
    m_editPath->setText(path);
    UpdatePathState();
    connect(m_editPath, &QLineEdit::textChanged, this, &ConfirmDownloadDialog::UpdatePathState);
    connect(m_editName, &QLineEdit::textChanged, this, &ConfirmDownloadDialog::UpdateButton);
    QMetaObject::connectSlotsByName(this);
    LayoutTitleBar();
}

void ConfirmDownloadDialog::BuildForm()
{
    setObjectName(QStringLiteral("ConfirmDownloadDlg"));
    resize(535, 197);
    setWindowTitle(QStringLiteral("Form"));
    QLabel *title = Caption(this, "label", QStringLiteral("新建下载任务"), QRect(200, 21, 151, 20));
    QFont font = title->font();
    font.setPointSize(14);
    title->setFont(font);
    Caption(this, "label_2", QStringLiteral("文件名："), QRect(35, 70, 55, 26));
    m_editName = Edit(this, "editName", QRect(92, 70, 330, 26));
    m_download = Button(this, "btnDownload", QRect(430, 70, 80, 26));
    m_download->setText(QStringLiteral("下载"));
    m_download->setStyleSheet(kDownloadStyle);
    Caption(this, "label_3", QStringLiteral("保存到："), QRect(35, 127, 55, 26));
    m_editPath = Edit(this, "editPath", QRect(92, 127, 330, 26));
    // Typing is disabled here, but setText still emits textChanged, so a picked folder is checked
    // all the same.
    m_editPath->setEnabled(false);
    m_selectPath = Button(this, "btnSelectPath", QRect(430, 127, 41, 26));
    m_selectPath->setIcon(QIcon(QStringLiteral(":/img/x1/dakai.png")));
    m_selectPath->setStyleSheet(kPickStyle);
    m_error = Caption(this, "lblErr", QStringLiteral("无权限保存"), QRect(90, 160, 191, 20));
    m_error->setStyleSheet(QStringLiteral("color:#ff0000"));
}

// The folder is tested when the path changes and the answer is kept in m_writable. Typing a name
// then runs UpdateButton alone and does not touch the disk.
void ConfirmDownloadDialog::UpdatePathState()
{
    m_writable = CUtility::IsDirWritable(m_editPath->text());
    m_error->setVisible(!m_writable);
    UpdateButton();
}

void ConfirmDownloadDialog::UpdateButton()
{
    // The name counts even when it cannot be edited, so a caller that locks the field must still
    // pass one that is not blank.
    m_download->setEnabled(m_writable && !m_editName->text().trimmed().isEmpty());
}

QString ConfirmDownloadDialog::GetFileName() const
{
    return m_nameEditable ? m_editName->text().trimmed() : QString();
}

// "/home/a" becomes "/home/a/", while a path that already ends in a slash, such as "/", is
// returned unchanged. Callers can append a file name directly.
QString ConfirmDownloadDialog::GetDownloadPath() const
{
    const QString path = m_editPath->text();
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void ConfirmDownloadDialog::OnReturnPressed()
{
    on_btnDownload_clicked();
}

void ConfirmDownloadDialog::on_btnDownload_clicked()
{
    // Return reaches here without the button: the same checks apply.
    if (m_download->isEnabled())
        accept();
}

// Cancelling, or choosing the same folder again, leaves the text alone and runs no new check. A
// different folder goes through textChanged into UpdatePathState.
void ConfirmDownloadDialog::on_btnSelectPath_clicked()
{
    const QString current = m_editPath->text();
    const QStringList chosen = PickFolder(this, QStringLiteral("选择下载路径"), current);
    if (!chosen.isEmpty() && chosen.first() != current)
        m_editPath->setText(chosen.first());
}

// The replacement stays in force for later dialogs until another call changes it.
void ConfirmDownloadDialog::SetFolderPickerForTest(FolderPicker picker)
{
    Picker() = std::move(picker);
}

// NewLinkTaskDialog: the form, the quota and the save folder.
#include "NewLinkTaskDialog.h"

#include "QuotaDetailWidget.h"
#include "client/api/Requester.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/widgets/CTipDialog.h"
#include "client/widgets/TextMeasures.h"
#include "common/Logger.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTextEdit>
#include <QWidgetAction>

#include <memory>

namespace {
// Builds the add-task form, shows the quota and looks after the cloud folder that new tasks are
// saved to. The constructor creates the widgets, reads the remembered folder from the user's
// settings file and then calls Reset, which asks the service for the quota and checks that folder.
// SetSavePath changes the members, the file and the label together, so a new folder should go
// through it. The form's buttons are bound to their slots by object name, the help button by an
// explicit connection.
const QString kLightButtonStyle
    = QStringLiteral("QPushButton{background:#ffffff;border:1px solid #dedede;border-radius:4px;"
                     "color:#555555;}"
                     "QPushButton:hover{background:#2777f8;border-color:#2777f8;color:#ffffff;}");
const QString kDownloadStyle
    = QStringLiteral("QPushButton{background:#2777f8;border:none;border-radius:4px;color:#ffffff;}"
                     "QPushButton:hover{background:#2666e3;}");
const QString kIdKey = QStringLiteral("linktask_path_id");
const QString kNameKey = QStringLiteral("linktask_path_name");
// What the folder check's exchange leaves when no answer came.
const QString kNoAnswer = QStringLiteral("网络异常，请稍后再试");
constexpr int kQuotaMenuEntry = 9;

NewLinkTaskDialog::FolderPicker &Picker()
{
    // A function-local static is constructed on first use, so a picker can be installed at any
    // point of start-up without depending on the order of static initialisation.
    static NewLinkTaskDialog::FolderPicker picker;
    return picker;
}
} // namespace

void NewLinkTaskDialog::SetFolderPicker(FolderPicker picker)
{
    Picker() = std::move(picker);
}

NewLinkTaskDialog::NewLinkTaskDialog(QWidget *parent)
    : CBaseDialog(parent)
{
    // The form comes first because the lines below style m_edit, and Reset needs the labels.
    BuildForm();
    SetTitle(QStringLiteral("添加云下载"));
    setFixedSize(540, 399);
    m_help = new CLabelButton(this);
    m_help->setObjectName(QStringLiteral("help"));
    m_help->SetIconOnly(
        QStringLiteral("Help"), QStringLiteral("Help_blue"), QStringLiteral("Help_blue"));
    m_help->setFixedSize(14, 14);
    m_help->hide();
    m_toast = new CTipWindow(this);
    m_toast->UpdatePosition();
    QString scrollStyle;
    DataCenter::GetInstance()->GetVScrollBarStyle(&scrollStyle);
    m_edit->verticalScrollBar()->setStyleSheet(scrollStyle);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QString menuStyle;
    DataCenter::GetInstance()->GetMenuStyle(&menuStyle);
    m_edit->setStyleSheet(menuStyle
                          + QStringLiteral("QTextEdit{color:#555555;background:#ffffff;"
                                           "border:1px solid #dedede;padding:2px;}"));
    // The pair is read straight into the members, unverified. Reset then checks a non-empty id
    // with the service and brings the label up to date; with an empty id the label keeps the
    // default text from BuildForm.
    QSettings saved(SavedFolderFile(), QSettings::IniFormat);
    m_saveId = saved.value(kIdKey).toString();
    m_saveName = saved.value(kNameKey).toString();
    // This has to follow the creation of m_help and m_toast: UpdateQuota moves and shows the help
    // button, and CheckSavedFolder may show a tip.
    Reset();
    connect(m_help, &CLabelButton::clicked, this, &NewLinkTaskDialog::OnBtnClick);
    LayoutTitleBar();
}

// The object names matter beyond styling: connectSlotsByName pairs "download" with
// on_download_clicked, and likewise for the other two buttons. It sees only children that already
// exist, so it has to stay last, and renaming a button or its slot on one side alone cuts the
// connection.
void NewLinkTaskDialog::BuildForm()
{
    setObjectName(QStringLiteral("NewLinkTaskDialog"));
    setStyleSheet(QStringLiteral("#NewLinkTaskDialog{background-color: rgb(255, 255, 255);}"));
    setModal(true);
    resize(540, 399);
    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("edit_tasks"));
    m_edit->setGeometry(20, 50, 500, 230);
    m_edit->setAcceptRichText(false);
    m_edit->setPlaceholderText(
        QStringLiteral("支持HTTP、HTTPS、FTP、磁力链和电驴链接，换行可添加多个"));
    m_savePath = new QLabel(QStringLiteral("保存到：云下载"), this);
    m_savePath->setObjectName(QStringLiteral("save_path"));
    m_savePath->setGeometry(20, 292, 390, 26);
    m_savePath->setStyleSheet(QStringLiteral("color:#555555;"));
    // The x of 120 is only a starting place; SetSavePath moves the button to the end of the folder
    // text.
    m_changeSavePath
        = AddButton("change_save_path", QStringLiteral("更改"), QRect(120, 292, 50, 26));
    m_changeSavePath->setStyleSheet(kLightButtonStyle);
    AddButton("add_bt_task", QStringLiteral("添加BT任务"), QRect(20, 345, 100, 32))
        ->setStyleSheet(kLightButtonStyle);
    m_quotaLabel = new QLabel(this);
    m_quotaLabel->setObjectName(QStringLiteral("quota"));
    m_quotaLabel->setGeometry(135, 345, 260, 32);
    m_quotaLabel->setStyleSheet(QStringLiteral("color:#888888;"));
    AddButton("download", QStringLiteral("开始下载"), QRect(420, 345, 100, 32))
        ->setStyleSheet(kDownloadStyle);
    // Bound by name, as a generated form would.
    QMetaObject::connectSlotsByName(this);
}

QPushButton *
NewLinkTaskDialog::AddButton(const char *name, const QString &text, const QRect &geometry)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    // Without focus, a click on a button leaves the keyboard with the text box.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void NewLinkTaskDialog::ShowTip(const QString &text, int kind)
{
    m_toast->SetText(text, kind);
    m_toast->ShowTip();
}

void NewLinkTaskDialog::ShowBusy(const QString &text)
{
    // m_busy stays null until the first call, so code that hides it must have come through here
    // before.
    if (!m_busy)
        m_busy = new CTipDialog(this);
    m_busy->setGeometry(rect());
    m_busy->ShowTip(text, 0, false);
}

void NewLinkTaskDialog::Reset()
{
    m_edit->clear();
    // A failed quota request is only logged: the label keeps its previous text and the form stays
    // usable.
    if (!UpdateQuota())
        Logger::GetInstance()->Write(LOG_INFO, "NewLinkTaskDialog get quota failed!");
    if (!m_saveId.isEmpty())
        CheckSavedFolder();
}

// Forgets the saved folder only when the service answered that it is gone;
// a check that got no answer keeps it, and shows it.
void NewLinkTaskDialog::CheckSavedFolder()
{
    CDirNode folder;
    folder.SetId(m_saveId);
    QString error;
    if (Requester::GetInstance()->GetDetailInfor(&folder, &error) == 1) {
        // The name comes from the answer, not from the file, so a folder renamed elsewhere is
        // shown and stored under its current name.
        SetSavePath(m_saveId, folder.GetName());
        return;
    }
    if (!error.isEmpty())
        ShowTip(error, 2);
    // The error text is all that separates no answer from a refusal, so kNoAnswer must match word
    // for word what the request leaves. Any other text, or none, resets the choice to the default
    // folder.
    if (error == kNoAnswer)
        SetSavePath(m_saveId, m_saveName);
    else
        SetSavePath(QString(), QString());
}

QString NewLinkTaskDialog::SavedFolderFile() const
{
    return SettingManager::GetInstance()->GetUserPath() + QStringLiteral("/linktask");
}

void NewLinkTaskDialog::SetSavePath(QString id, QString name)
{
    // An empty id with an empty name means the default folder, stored as an empty id plus its
    // name. An empty name with an id is left alone and shown below as the root folder. The order
    // matters: after this step an empty name can only belong to a real id.
    if (id.isEmpty() && name.isEmpty())
        name = QStringLiteral("云下载");
    m_saveId = id;
    m_saveName = name;
    QSettings saved(SavedFolderFile(), QSettings::IniFormat);
    saved.setValue(kIdKey, id);
    saved.setValue(kNameKey, name);
    saved.sync();
    const QString shown = name.isEmpty() ? QStringLiteral("根目录") : name;
    const QString text
        = ElideText(QStringLiteral("保存到: ") + shown, Qt::ElideMiddle, m_savePath->width() - 2);
    m_savePath->setText(text);
    // The button sits 6 pixels behind the text: with the label at x 20, text 200 wide puts it at
    // 226. Eliding to 388 first keeps it at 414 or less, inside the 540 of the dialog.
    m_changeSavePath->move(m_savePath->x() + GetTextWidth(text) + 6, m_changeSavePath->y());
}

void NewLinkTaskDialog::on_change_save_path_clicked()
{
    QString id;
    // With no picker installed, a cancelled picker or an empty id, the current folder stays as it
    // is.
    if (!Picker() || !Picker()(this, &id) || id.isEmpty())
        return;
    CDirNode folder;
    folder.SetId(id);
    QString error;
    // The picker returns only an id, so the name has to be fetched. The folder is switched only
    // once that succeeds; a failure leaves the old one in place.
    if (Requester::GetInstance()->GetDetailInfor(&folder, &error) == 1) {
        SetSavePath(id, folder.GetName());
    } else if (!error.isEmpty()) {
        ShowTip(error, 2);
    }
}

bool NewLinkTaskDialog::GetQuota()
{
    return OfflineRequests::FetchQuota(&m_quota);
}

bool NewLinkTaskDialog::ParseQuota(QByteArray reply, QuotaInfo *quota)
{
    return OfflineRequests::ParseQuota(reply, quota);
}

bool NewLinkTaskDialog::UpdateQuota()
{
    if (!GetQuota())
        return false;
    const QString text
        = QStringLiteral("本月配额：剩%1/总%2个").arg(m_quota.surplus).arg(m_quota.count);
    m_quotaLabel->setText(text);
    // The icon goes 2 pixels behind the text and is centred on the label's height: with y 345,
    // height 32 and an icon of 14, its top is 345 + 9 = 354. It stays hidden until a quota has
    // arrived, as its pop-up shows those figures.
    m_help->move(m_quotaLabel->x() + GetTextWidthWithFont(m_quotaLabel->font(), text) + 2,
                 m_quotaLabel->y() + (m_quotaLabel->height() - m_help->height()) / 2);
    m_help->show();
    return true;
}

QMenu *NewLinkTaskDialog::BuildQuotaMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("customMenu"));
    menu->setStyleSheet(
        QStringLiteral("#customMenu{margin:0px; background:#ffffff; border:1px solid #cccccc}"));
    menu->setWindowFlags(menu->windowFlags() | Qt::NoDropShadowWindowHint);
    auto *detail = new QuotaDetailWidget(menu, &m_quota);
    auto *action = new QWidgetAction(menu);
    // The action takes ownership of the detail widget, so deleting the menu is enough to free
    // both.
    action->setDefaultWidget(detail);
    action->setData(kQuotaMenuEntry);
    menu->addAction(action);
    return menu;
}

QPoint NewLinkTaskDialog::QuotaMenuPos(QSize popupSize) const
{
    // The pop-up's right edge lines up with the icon's, and its bottom lies 5 pixels above the
    // icon's top. For an icon corner at (400, 300) and a pop-up of 200 by 100, the result is (200,
    // 195).
    const QPoint topRight = m_help->mapToGlobal(QPoint(m_help->width(), 0));
    return {topRight.x() - popupSize.width(), topRight.y() - (popupSize.height() + 5)};
}

void NewLinkTaskDialog::OnBtnClick()
{
    // Other buttons belong to the base class. Being called directly from this slot, it still sees
    // the same sender().
    if (sender() != m_help) {
        CBaseDialog::OnBtnClick();
        return;
    }
    std::unique_ptr<QMenu> menu(BuildQuotaMenu());
    menu->exec(QuotaMenuPos(menu->sizeHint()));
}

void NewLinkTaskDialog::OnReturnPressed()
{
    on_download_clicked();
}

/*
 * Fills the settings pages from SettingManager and writes the user's changes back to it. Check
 * boxes for plain options are stored as they are toggled, while the task counts and the speed
 * limit are read from their fields when the window closes. As an observer of the manager, the
 * dialog reloads fields when a change is reported. While the code itself sets the boxes, m_loading
 * keeps their slots from storing the values just read. The navigator works by item index: two
 * entries switch pages, two open dialogs.
 */
#include "SettingDialog.h"

#include "AboutDlg.h"
#include "EditUploadFilterDlg.h"
#include "HarshIntValidator.h"
#include "ShutdownManager.h"
#include "UpgradeDlg.h"
#include "client/core/DataCenter.h"
#include "client/core/SettingManager.h"
#include "client/widgets/CTipDialog.h"
#include "client/widgets/NaviatorItem.h"
#include "client/widgets/NavigatorWidget.h"
#include "client/widgets/ShortcutManager.h"
#include "client/widgets/TextMeasures.h"
#include "common/widgets/MyMessageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

namespace {
// In units of 1024 bytes, as typed in the field; the store holds bytes, so the top value is saved
// as 25600 * 1024 = 26214400.
constexpr int kTopSpeedKb = 25600;

const QStringList &DefaultUploadFilter()
{
    static const QStringList list{
        QStringLiteral(".DS_Store"), QStringLiteral("Thumbs.db"), QStringLiteral("Desktop.ini")};
    return list;
}

struct NavigatorEntry
{
    const char *text;
    const char *icon;
    const char *selectedIcon;
};
} // namespace

SettingDialog::SettingDialog(QWidget *parent)
{
    // The base is a parentless frameless window; it stays one, owned by parent.
    if (parent)
        setParent(parent, windowFlags() | Qt::Window);
    BuildForm();
    setWindowTitle(QStringLiteral("设置"));
    SetTitle(QStringLiteral("设置"));
    Init();
    m_tip = new CTipDialog(this);
    m_tip->hide();
    // Registered last: a reported change runs Refresh, which needs the widgets that BuildForm
    // makes.
    SettingManager::GetInstance()->AddObserver(this);
}

SettingDialog::~SettingDialog()
{
    // A change reported after this point would otherwise reach a destroyed dialog.
    SettingManager::GetInstance()->RemoveObserver(this);
}

void SettingDialog::Init()
{
    InitNavigator();
    SettingManager *settings = SettingManager::GetInstance();
    // Setting a box emits its state change just as a click does; the flag makes the slots ignore
    // it.
    m_loading = true;
    m_downloadPath->setText(settings->GetDownloadPath(false));
    m_upNotify->setChecked(settings->GetNotifyUpdate());
    m_downNotify->setChecked(settings->GetNotifyDownload());
    m_loading = false;
    UpdateCacheSpace();
    InitShortcutTable();
    // One digit from 1 to 5. An empty field is still possible, since the validator treats it as
    // unfinished input, so SaveTypedSettings has to cope with it.
    const QRegularExpression oneToFive(QStringLiteral("^[1-5]{1}$"));
    m_downNum->setValidator(new QRegularExpressionValidator(oneToFive, m_downNum));
    m_upNum->setValidator(new QRegularExpressionValidator(oneToFive, m_upNum));
    m_maxSpeed->setValidator(new HarshIntValidator(1, kTopSpeedKb, m_maxSpeed));
    LoadTransferSettings();
    // Connected after the first load, which therefore sets the visibility of the speed field
    // itself.
    connect(m_limitSpeed, &QCheckBox::toggled, this, &SettingDialog::onCheckLimitSpeed);
    m_scrollArea->show();
    m_shortcutFrame->hide();
    LayoutTitleBar();
}

void SettingDialog::InitNavigator()
{
    // The order fixes the indexes that onCurrentItemSelected switches on, and the handler below
    // takes those from 2 up as dialogs. Moving or inserting an entry means changing both.
    static const NavigatorEntry entries[] = {
        {"通用设置", "Setting", "Setting_select"},
        {"快捷操作", "Navigator_Document", "Navigator_Document_select"},
        {"检查更新", "Update", "Update_select"},
        {"关于产品", "About", "About_select"},
    };
    for (const NavigatorEntry &entry : entries) {
        auto *item = new NaviatorItem(m_navigator);
        item->setText(QString::fromUtf8(entry.text));
        item->SetIcon(QString::fromLatin1(entry.icon));
        item->SetSelectedIcon(QString::fromLatin1(entry.selectedIcon));
        m_navigator->AddItem(item);
    }
    m_navigator->Relayout();
    connect(m_navigator,
            &NavigatorWidget::curitemselected,
            this,
            &SettingDialog::onCurrentItemSelected);
    // The upgrade check and the About entry open dialogs, not pages: once the
    // navigator has marked them, the mark goes back to the page that shows.
    connect(m_navigator, &NavigatorWidget::curitemchanged, this, [this](NaviatorItem *item) {
        // isHidden tells which page was hidden explicitly, so the answer holds even while the
        // dialog itself is not on screen. The index set here is 0 or 1, so a repeated call of this
        // handler would stop at the test.
        if (m_navigator->IndexOf(item) >= 2)
            m_navigator->SetCurrentIndex(m_shortcutFrame->isHidden() ? 0 : 1);
    });
}

void SettingDialog::InitShortcutTable()
{
    ShortcutManager *shortcuts = ShortcutManager::GetInstance();
    // The table does not take ownership of a model given to setModel; as its child, the model is
    // deleted with it.
    auto *model = new QStandardItemModel(shortcuts->GetCount(), 2, m_table);
    for (int row = 0; row < shortcuts->GetCount(); ++row) {
        ShortcutKeyInfo info;
        // A shortcut that cannot be read leaves its row blank, so the other rows keep the shortcut
        // manager's indexes.
        if (!shortcuts->GetAt(row, info))
            continue;
        auto *description = new QStandardItem(info.description);
        auto *key = new QStandardItem(info.keyText);
        description->setEditable(false);
        key->setEditable(false);
        model->setItem(row, 0, description);
        model->setItem(row, 1, key);
    }
    m_table->setModel(model);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->setDefaultSectionSize(30);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The first column gets half of the present width, and the stretched last section takes the
    // rest.
    m_table->setColumnWidth(0, m_table->width() / 2);
    QString style;
    DataCenter::GetInstance()->GetVScrollBarStyle(&style);
    m_table->verticalScrollBar()->setStyleSheet(style);
    m_table->verticalScrollBar()->setFixedWidth(20);
}

void SettingDialog::Refresh()
{
    m_downloadPath->setText(SettingManager::GetInstance()->GetDownloadPath(false));
    UpdateCacheSpace();
    LoadTransferSettings();
}

void SettingDialog::OnSettingChanged(QString)
{
    Refresh();
}

void SettingDialog::LoadTransferSettings()
{
    SettingManager *settings = SettingManager::GetInstance();
    m_loading = true;
    m_downNum->setText(QString::number(settings->GetDownloadTasks()));
    m_upNum->setText(QString::number(settings->GetUploadTasks()));
    // Whole units only: 1048576 bytes show as 1024, while a stored limit below 1024 bytes gives 0
    // and shows as no limit.
    const qint64 speedKb = settings->GetDownloadSpeed() / 1024;
    m_limitSpeed->setChecked(speedKb > 0);
    // Without a limit the field keeps its earlier text instead of showing 0, which its validator's
    // range excludes.
    if (speedKb > 0)
        m_maxSpeed->setText(QString::number(speedKb));
    // Set directly because toggled is not emitted when the box already has the wanted state.
    m_maxSpeedLabel->setVisible(m_limitSpeed->isChecked());
    m_maxSpeed->setVisible(m_limitSpeed->isChecked());
    m_lastPath->setChecked(settings->GetUseLastDownloadPath());
    m_confirmDownload->setChecked(settings->GetConfirmBeforeDownload());
    m_awayMode->setChecked(settings->GetAwayModeBlockSleep());
    m_autoShutdown->setChecked(settings->GetAutoShutdown());
    // Shown as one line, for example ".DS_Store;Thumbs.db;Desktop.ini" for the default list.
    m_uploadFilter->setText(settings->GetUploadFilter().join(QLatin1Char(';')));
    m_loading = false;
}

void SettingDialog::closeEvent(QCloseEvent *event)
{
    SaveTypedSettings();
    CBaseWnd::closeEvent(event);
}

void SettingDialog::SaveTypedSettings()
{
    SettingManager *settings = SettingManager::GetInstance();
    // An empty or unreadable count reads as 0, which the store turns into 5.
    settings->SetDownloadTasks(int(m_downNum->text().toUInt()));
    settings->SetUploadTasks(int(m_upNum->text().toUInt()));
    // 0 stands for no limit. With the box checked, 512 is stored as 524288 and 30000 is cut to
    // 25600 before it is multiplied; an empty field reads as 0 and so also means no limit. A
    // negative number ends as 0 too.
    qint64 speed = 0;
    if (m_limitSpeed->isChecked())
        speed = qMin<qint64>(m_maxSpeed->text().toLongLong(), kTopSpeedKb) * 1024;
    settings->SetDownloadSpeed(qMax<qint64>(speed, 0));
}

// Changes only what is visible; the limit itself is stored by SaveTypedSettings.
void SettingDialog::onCheckLimitSpeed(bool checked)
{
    m_maxSpeedLabel->setVisible(checked);
    m_maxSpeed->setVisible(checked);
}

void SettingDialog::on_checkuploadnotify_stateChanged(int)
{
    if (!m_loading)
        SettingManager::GetInstance()->SetNotifyUpdate(m_upNotify->isChecked());
}

void SettingDialog::on_checkdownnotify_stateChanged(int)
{
    if (!m_loading)
        SettingManager::GetInstance()->SetNotifyDownload(m_downNotify->isChecked());
}

void SettingDialog::on_checkUserLastDownloadPath_stateChanged(int)
{
    if (!m_loading)
        SettingManager::GetInstance()->SetUseLastDownloadPath(m_lastPath->isChecked());
}

void SettingDialog::on_checkConfirmBeforeDownload_stateChanged(int)
{
    if (!m_loading)
        SettingManager::GetInstance()->SetConfirmBeforeDownload(m_confirmDownload->isChecked());
}

void SettingDialog::on_checkAwayMode_stateChanged(int)
{
    if (!m_loading)
        SettingManager::GetInstance()->SetAwayModeBlockSleep(m_awayMode->isChecked());
}

void SettingDialog::on_checkAutoShutdown_stateChanged(int)
{
    // Loading must not go further: below, the watch is started or stopped as well as the value
    // stored, and that is meant for a change by the user.
    if (m_loading)
        return;
    const bool on = m_autoShutdown->isChecked();
    SettingManager::GetInstance()->SetAutoShutdown(on);
    if (on)
        ShutdownManager::GetInstance()->StartWatch();
    else
        ShutdownManager::GetInstance()->StopWatch();
}

void SettingDialog::on_btndownload_clicked()
{
    SettingManager *settings = SettingManager::GetInstance();
    const QString current = settings->GetDownloadPath(false);
    QFileDialog chooser(this, QStringLiteral("选择下载路径"), current);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QString chosen = chooser.selectedFiles().first();
    // Compared as folders, not as text, so that the same path with a trailing slash does not count
    // as a change.
    if (QDir(chosen) == QDir(current))
        return;
    settings->SetDownloadPath(chosen);
    m_downloadPath->setText(chosen);
    UpdateCacheSpace();
}

void SettingDialog::on_btnRestoreUploadFilter_clicked()
{
    MyMessageBox box(this, QStringLiteral("警告"), QStringLiteral("确定恢复为初始文件类型?"));
    // Any answer but 1 leaves the filter alone. The field is not written here; it shows the stored
    // list when LoadTransferSettings next runs.
    if (box.exec() == 1)
        SettingManager::GetInstance()->SetUploadFilter(DefaultUploadFilter());
}

void SettingDialog::on_btnEditUploadFilter_clicked()
{
    EditUploadFilterDlg editor(this);
    if (editor.exec() == QDialog::Accepted)
        SettingManager::GetInstance()->SetUploadFilter(editor.GetFilterList());
}

// Entries 0 and 1 show one page and hide the other, so exactly one is left unhidden; Init sets up
// the same state at the start. Entries 2 and 3 leave the pages untouched, which lets the
// navigator's mark return to the right one.
void SettingDialog::onCurrentItemSelected(NaviatorItem *item)
{
    switch (m_navigator->IndexOf(item)) {
    case 0:
        m_scrollArea->show();
        m_shortcutFrame->hide();
        break;
    case 1:
        m_scrollArea->hide();
        m_shortcutFrame->show();
        break;
    case 2:
        ShowUpgrade();
        break;
    case 3:
        ShowAbout();
        break;
    default:
        break;
    }
}

void SettingDialog::ShowUpgrade()
{
    // The dialog is made at the first opening and then reused, so each later opening asks it to
    // check again before it is shown.
    if (!m_upgrade) {
        m_upgrade = new UpgradeDlg(this, UpgradeDlg::SettingsMode);
    } else {
        m_upgrade->Recheck();
    }
    m_upgrade->exec();
}

void SettingDialog::ShowAbout()
{
    AboutDlg about(this);
    about.exec();
}

void SettingDialog::LayoutTitleBar()
{
    CBaseWnd::LayoutTitleBar();
    // The layout may be asked for before the form exists; the base's arrangement then stands until
    // Init calls this again.
    if (!m_leftControl || !m_scrollArea)
        return;
    // The band to the right of the left column and above the page, 3 pixels short of it: a window
    // height of 500 and a page height of 460 leave 37.
    const QRect area(
        m_leftControl->width(), 0, m_scrollArea->width(), height() - m_scrollArea->height() - 3);
    if (auto *title = findChild<QLabel *>(QStringLiteral("titleLabel"))) {
        const QSize size = GetTextLineSize(title->font(), title->text());
        // Centred in the band at the size of its text: with a left column of 160, a page 600 wide
        // and a text 40 wide, x is 160 + (600 - 40) / 2 = 440.
        title->setGeometry(QRect(QPoint(area.x() + (area.width() - size.width()) / 2,
                                        area.y() + (area.height() - size.height()) / 2),
                                 size));
        // The pages begin within the band, with an empty margin at their top:
        // the title lies over it rather than under it.
        title->raise();
    }
    // The page starts above the line's place and would cut it into pieces.
    if (auto *line = findChild<QWidget *>(QStringLiteral("titleSeparator")))
        line->hide();
}

// The installer half of the upgrade dialog: downloading, paused, failed and
// downloaded, and the hand-over of the finished installer.
#include "HttpDownloadTask.h"
#include "InstallerRecord.h"
#include "UpgradeDlg.h"
#include "client/transfer/CUtility.h"
#include "client/widgets/CProgressBar.h"
#include "client/widgets/TextMeasures.h"
#include "common/Logger.h"
#include "common/widgets/MyMessageBox.h"
#include "platform/widgets/FileRevealer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimerEvent>

#include <memory>

namespace {
constexpr int kWatchMs = 3000;

UpgradeDlg::Revealer &InstalledRevealer()
{
    static UpgradeDlg::Revealer revealer;
    return revealer;
}
} // namespace

void UpgradeDlg::SetRevealerForTest(Revealer revealer)
{
    InstalledRevealer() = std::move(revealer);
}

bool UpgradeDlg::ForcedAtStartup() const
{
    return m_mode == StartupMode && m_info.version_type == 2;
}

void UpgradeDlg::ApplyDownloadLook()
{
    m_look = 2;
    SetCloseButtonStyle(true, false);
    SetTitle(QStringLiteral("检查更新"));
    SetLookSize(400, 170);
    if (m_desc)
        m_desc->hide();
    m_icon->setGeometry(20, 60, 58, 58);
    const int x = m_icon->x() + m_icon->width() - 1 + 12;
    m_tip->setFont(QApplication::font());
    m_tip->setGeometry(x, 73, width() - x - 20, GetAppFontHeight() + 1);
    m_tip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tip->setStyleSheet(QStringLiteral("background-color:transparent;color:#555555;"));
    if (!m_progress) {
        m_progress = new CProgressBar(this);
        m_progress->SetValue(0);
    }
    m_progress->setGeometry(x, 95, m_tip->width(), 8);
    m_progress->show();
    m_confirm->setGeometry(300, 124, 80, 26);
    m_cancel->setGeometry(208, 124, 80, 26);
    m_cancel->setVisible(!ForcedAtStartup());
    m_version->hide();
    LayoutTitleBar();
}

void UpgradeDlg::StartDownload()
{
    ApplyDownloadLook();
    m_tip->setText(QStringLiteral("正在下载新版本..."));
    m_confirm->setText(QStringLiteral("暂停"));
    m_cancel->setText(QStringLiteral("取消"));
    m_confirm->setVisible(!ForcedAtStartup());
    if (!m_task) {
        m_task = new HttpDownloadTask(this, m_info.version_url);
        m_task->SetRequiredSize(m_info.version_size);
        m_task->SetRequiredDigest(m_info.version_sha256);
        connect(m_task, &HttpDownloadTask::downloadProgress, this, &UpgradeDlg::onDownloadProgress);
        connect(m_task, &HttpDownloadTask::downloadFinished, this, &UpgradeDlg::onDownloadFinished);
        FindEarlierInstaller();
    }
    StopWatch();
    m_timerId = startTimer(kWatchMs, Qt::CoarseTimer);
    if (m_findingInstaller)
        m_startWhenFound = true;
    else
        m_task->Start();
}

void UpgradeDlg::FindEarlierInstaller()
{
    // An installer this program fetched for the same version before is
    // shown again instead of being fetched as one more copy.
    m_findingInstaller = true;
    InstallerRecord::Find(m_info, m_task, [this](const QString &path) {
        m_findingInstaller = false;
        m_task->AdoptFinished(path);
        // Paused, cancelled or rechecked meanwhile: the next start takes it from here.
        const bool start = m_startWhenFound;
        m_startWhenFound = false;
        if (start)
            m_task->Start();
    });
}

void UpgradeDlg::ShowPaused()
{
    StopDownload();
    StopWatch();
    m_tip->setText(QStringLiteral("您暂停了安装"));
    m_confirm->setText(QStringLiteral("继续"));
    m_cancel->setText(QStringLiteral("取消"));
}

void UpgradeDlg::ShowDownloadError()
{
    m_confirm->setText(QStringLiteral("重试"));
    m_cancel->setText(QStringLiteral("取消"));
    m_confirm->show();
}

void UpgradeDlg::ShowDownloaded()
{
    if (m_progress)
        m_progress->hide();
    m_tip->setText(QStringLiteral("已经下载完成，请点击\"立即安装\"完成软件更新"));
    m_confirm->setText(QStringLiteral("立即安装"));
    m_cancel->setText(QStringLiteral("取消"));
    m_confirm->show();
}

void UpgradeDlg::onDownloadProgress(qlonglong byteRead, qlonglong byteTotal)
{
    m_tip->setText(QStringLiteral("正在下载新版本(%1):%2/%3")
                       .arg(m_info.version_code,
                            CUtility::FormatSize(byteRead),
                            CUtility::FormatSize(byteTotal)));
    if (m_progress && byteTotal > 0)
        m_progress->SetValue(double(byteRead) / double(byteTotal));
}

void UpgradeDlg::onDownloadFinished(bool isSuccess, QString error)
{
    StopWatch();
    if (isSuccess && !m_task->IsAdopted())
        InstallerRecord::Save(m_info.version_code, m_task->GetFilePath(), m_task->FileDigest());
    if (ForcedAtStartup()) {
        if (isSuccess) {
            Install();
            return;
        }
        StopDownload();
        // Start-up goes on with the login, without the upgrade.
        done(QDialog::Rejected);
        return;
    }
    if (isSuccess) {
        EnterState(8);
        return;
    }
    m_tip->setText(ElideText(
        QStringLiteral("下载出错，错误原因是:%1").arg(error), Qt::ElideRight, m_tip->width()));
    EnterState(7);
}

void UpgradeDlg::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        CBaseDialog::timerEvent(event);
        return;
    }
    WatchTick();
}

void UpgradeDlg::WatchTick()
{
    StopWatch();
    VersionInfo scratch;
    const bool reachable = QueryVersion(&scratch);
    if (reachable || m_state != 5) {
        m_timerId = startTimer(kWatchMs, Qt::CoarseTimer);
        return;
    }
    m_tip->setText(QStringLiteral("下载出错，错误原因是:网络异常"));
    EnterState(7);
}

void UpgradeDlg::on_confirm_clicked()
{
    switch (m_state) {
    case 1:
    case 2:
    case 3:
        StopDownload();
        StopWatch();
        hide();
        break;
    case 4:
        if (m_highestState == 8)
            Install();
        else
            EnterState(5);
        break;
    case 5:
        EnterState(6);
        break;
    case 6:
        EnterState(5);
        break;
    case 7:
        if (m_progress)
            m_progress->SetValue(0);
        EnterState(5);
        break;
    case 8:
        Install();
        break;
    default:
        break;
    }
}

void UpgradeDlg::Install()
{
    // Downloaded code is never run: the checked package is shown for the user to open.
    const QString path = m_task ? m_task->GetFilePath() : QString();
    Logger::GetInstance()->Write(LOG_INFO, "installer ready: %s", path.toUtf8().constData());
    const bool revealed
        = InstalledRevealer() ? InstalledRevealer()(path) : FileRevealer::Reveal(path);
    // Where no file manager shows it, the user still learns where it is
    // before the program ends.
    if (!revealed)
        TellWhereInstallerIs(path);
    if (!InstalledRevealer())
        QCoreApplication::quit();
    accept();
}

MyMessageBox *UpgradeDlg::MakeInstallerNotice(QWidget *parent, const QString &path)
{
    const QFileInfo file(path);
    auto *box = new MyMessageBox(
        parent, QStringLiteral("安装新版本"), QStringLiteral("新版本已下载，请打开安装包完成更新"));
    box->SetTipText(QStringLiteral("文件：%1\n文件夹：%2")
                        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())));
    box->SetConfirmText(QStringLiteral("知道了"));
    box->HideCancelButton();
    return box;
}

void UpgradeDlg::TellWhereInstallerIs(const QString &path)
{
    Logger::GetInstance()->Write(
        LOG_INFO, "installer not shown, told the user: %s", path.toUtf8().constData());
    std::unique_ptr<MyMessageBox> box(MakeInstallerNotice(this, path));
    box->exec();
}

void UpgradeDlg::StopWatch()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void UpgradeDlg::StopDownload()
{
    m_startWhenFound = false;
    if (m_task)
        m_task->Stop();
}

#include "UpgradeDlg.h"

#include "HttpDownloadTask.h"
#include "MainWindow.h"
#include "WebPages.h"
#include "client/core/GlobalFunctions.h"
#include "client/widgets/CProgressBar.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/FormChild.h"
#include "client/widgets/TextMeasures.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/widgets/WindowCentring.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextEdit>

namespace {
const char *const kConfirmStyle
    = "QPushButton{border-radius:4px;background-color:#2777f8;color:#ffffff;}"
      "QPushButton:hover{background-color:#2666e3;}";
const char *const kCancelStyle
    = "QPushButton{background-color:#FFFFFF;border:1px solid #cecece;border-radius:4px;"
      "color:#555555;}QPushButton:hover{border:none;background-color:#2666e3;color:#ffffff;}";
const char *const kGreyText = "background-color:transparent;color:#555555;";
const char *const kWhiteText = "background-color:transparent;color:#ffffff;";
const char *const kLinkStyle = "color:rgb(255,255,255);text-decoration:none;";

// A part that is not a number counts as 0.
qint64 VersionPart(const QString &part)
{
    bool ok = false;
    const qint64 value = part.toLongLong(&ok);
    return ok ? value : 0;
}
} // namespace

UpgradeDlg::UpgradeDlg(QWidget *parent, int mode)
    : CBaseDialog(parent)
    , m_mode(mode)
{
    BuildForm();
    setWindowTitle(QStringLiteral("检查更新"));
    EnterState(1);
    CheckUpdate();
    connect(m_version, &QLabel::linkActivated, this, [](const QString &link) {
        OpenUrl(link, QString());
    });
}

UpgradeDlg::~UpgradeDlg()
{
    StopDownload();
    StopWatch();
}

void UpgradeDlg::BuildForm()
{
    setObjectName(QStringLiteral("UpgradeDlg"));
    setFixedSize(400, 170);
    m_icon = MakeFormChild<QLabel>(this, "icon", QRect(60, 60, 58, 58));
    m_icon->setPixmap(QPixmap(QStringLiteral(":/img/icns/win/app.ico")));
    m_icon->setScaledContents(true);
    m_icon->setStyleSheet(QStringLiteral("background-color:transparent;"));
    m_tip = MakeFormChild<QLabel>(this, "tip", QRect(126, 76, 221, 16));
    m_version = MakeFormChild<QLabel>(this, "version", QRect(126, 100, 231, 16));
    m_confirm = MakeFormChild<QPushButton>(this, "confirm", QRect(300, 124, 80, 26));
    m_confirm->setStyleSheet(QString::fromLatin1(kConfirmStyle));
    m_cancel = MakeFormChild<QPushButton>(this, "cancel", QRect(300, 124, 80, 26));
    m_cancel->setStyleSheet(QString::fromLatin1(kCancelStyle));
    m_cancel->setText(QStringLiteral("取消"));
    for (QPushButton *button : {m_confirm, m_cancel}) {
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
    }
    QMetaObject::connectSlotsByName(this);
}

void UpgradeDlg::SetLookSize(int width, int height)
{
    if (size() == QSize(width, height))
        return;
    setFixedSize(width, height);
    // Centred afresh: before the window manager has placed the window its
    // position still reads (0,0), and moving from that would send the
    // dialog to the corner.
    if (isVisible())
        CentreOnOwner();
}

void UpgradeDlg::CentreOnOwner()
{
    MainWindow *main = GetMainWindow();
    WindowCentring::CentreIn(
        this, WindowCentring::Area(main, main ? main->screen() : QGuiApplication::primaryScreen()));
}

void UpgradeDlg::showEvent(QShowEvent *event)
{
    CBaseDialog::showEvent(event);
    // Over the main window, or in the middle of the screen while that does
    // not show (before the sign-in, or hidden to the tray).
    if (!event->spontaneous())
        CentreOnOwner();
}

void UpgradeDlg::CheckUpdate()
{
    Logger::GetInstance()->Write(LOG_DEBUG, "UpgradeDlg::CheckUpdate");
    if (!QueryVersion(&m_info)) {
        EnterState(2);
        return;
    }
    if (m_mode == StartupMode && m_info.version_type == 1)
        return;
    if (!IsNewerVersion(GetAppVersion(), m_info.version_code)) {
        EnterState(3);
        return;
    }
    if (m_mode != SettingsMode && m_info.version_type != 0) {
        EnterState(5);
        return;
    }
    const bool keepDownload = m_lastSeenVersion == m_info.version_code && m_highestState == 8
                              && m_task && m_task->IsDownloaded();
    if (!keepDownload)
        DropDownload();
    EnterState(4);
}

void UpgradeDlg::DropDownload()
{
    m_highestState = 0;
    // A look for the dropped task's installer answers no one.
    m_findingInstaller = false;
    m_startWhenFound = false;
    delete m_task;
    m_task = nullptr;
    if (m_progress)
        m_progress->SetValue(0);
}

bool UpgradeDlg::NeedShow() const
{
    return m_info.version_type != 1 && (m_state == 4 || m_state == 5);
}

void UpgradeDlg::Recheck()
{
    m_highestState = qMax(m_highestState, m_state);
    m_lastSeenVersion = m_info.version_code;
    StopDownload();
    StopWatch();
    m_state = 1;
    ShowChecking();
    CheckUpdate();
}

bool UpgradeDlg::QueryVersion(VersionInfo *info)
{
    return UpgradeRequests::QueryVersion(Clock::NowSecs(), info);
}

QString UpgradeDlg::BuildCheckUrl(qint64 unixSeconds)
{
    return UpgradeRequests::CheckUrl(unixSeconds);
}

bool UpgradeDlg::ParseVersionReply(const QByteArray &reply, VersionInfo *info)
{
    return UpgradeRequests::ParseVersionReply(reply, info);
}

bool UpgradeDlg::IsNewerVersion(const QString &running, const QString &offered)
{
    const QStringList mine = running.split(QLatin1Char('.'));
    const QStringList theirs = offered.split(QLatin1Char('.'));
    const int common = qMin(mine.size(), theirs.size());
    for (int i = 0; i < common; ++i) {
        const qint64 a = VersionPart(mine.at(i));
        const qint64 b = VersionPart(theirs.at(i));
        if (a != b)
            return a < b;
    }
    return theirs.size() > mine.size();
}

void UpgradeDlg::EnterState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    switch (state) {
    case 1:
        ShowChecking();
        break;
    case 2:
        ShowCheckFailed();
        break;
    case 3:
        ShowUpToDate();
        break;
    case 4:
        ShowNewVersion();
        break;
    case 5:
        StartDownload();
        break;
    case 6:
        ShowPaused();
        break;
    case 7:
        ShowDownloadError();
        break;
    case 8:
        ShowDownloaded();
        break;
    default:
        break;
    }
}

void UpgradeDlg::ApplySmallLook()
{
    m_look = 0;
    // White only on the blue band of the offer; on white it would not show.
    SetCloseButtonStyle(true, false);
    SetTitle(QStringLiteral("检查更新"));
    SetLookSize(400, 170);
    if (m_desc)
        m_desc->hide();
    if (m_progress)
        m_progress->hide();
    const int lineHeight = GetAppFontHeight() + 1;
    m_icon->setGeometry(60, 60, 58, 58);
    m_tip->setFont(QApplication::font());
    m_tip->setGeometry(126, 76, width() - 127, lineHeight);
    m_tip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tip->setStyleSheet(QString::fromLatin1(kGreyText));
    m_version->setGeometry(126, 100, width() - 127, lineHeight);
    m_version->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_version->setStyleSheet(QStringLiteral("background-color:transparent;color:#999999;"));
    m_version->show();
    m_confirm->setGeometry(300, 124, 80, 26);
    m_cancel->setGeometry(300, 124, 80, 26);
    m_cancel->setVisible(m_mode != StartupMode);
    LayoutTitleBar();
}

void UpgradeDlg::ShowChecking()
{
    ApplySmallLook();
    m_confirm->hide();
    m_cancel->setText(QStringLiteral("取消"));
    m_tip->setText(QStringLiteral("正在检查新版本..."));
    m_version->setText(QStringLiteral("当前版本号：%1").arg(GetAppVersion()));
}

void UpgradeDlg::ShowCheckFailed()
{
    m_tip->setText(QStringLiteral("检查新版本失败..."));
}

void UpgradeDlg::ShowUpToDate()
{
    m_confirm->show();
    m_cancel->hide();
    m_tip->setText(QStringLiteral("你目前使用的已经是最新版本"));
    m_confirm->setText(QStringLiteral("知道了"));
}

void UpgradeDlg::ShowNewVersion()
{
    ApplyNewVersionLook();
    m_desc->setPlainText(m_info.version_desc);
    if (m_highestState == 8) {
        m_confirm->setText(QStringLiteral("重启软件完成更新"));
        // Wider to the left: the right edge stays where it was.
        m_confirm->setGeometry(m_confirm->x() - 40, m_confirm->y(), 120, 26);
    } else {
        m_confirm->setText(QStringLiteral("立即更新"));
    }
    m_cancel->setText(QStringLiteral("以后再说"));
}

QString UpgradeDlg::NewVersionLinks() const
{
    const QString anchor = QStringLiteral("<a style=\"%1\" href=\"%2\">%3</a>");
    const QString style = QString::fromLatin1(kLinkStyle);
    return QStringLiteral("最新版本：%1｜当前版本：%2｜%3｜%4")
        .arg(m_info.version_code.toHtmlEscaped(),
             GetAppVersion().toHtmlEscaped(),
             anchor.arg(style, WebPageUrl(WebPage::ProductHome), QStringLiteral("进入官网")),
             anchor.arg(style, WebPageUrl(WebPage::OnlineHelp), QStringLiteral("在线帮助")));
}

void UpgradeDlg::ApplyNewVersionLook()
{
    m_look = 1;
    SetCloseButtonStyle(false, true);
    SetTitle(QString());
    SetLookSize(500, 372);
    m_icon->setGeometry((width() - 64) / 2, 40, 64, 64);
    QFont tipFont = QApplication::font();
    tipFont.setPointSize(tipFont.pointSize() + 1);
    m_tip->setFont(tipFont);
    m_tip->setGeometry(1, 118, width() - 2, GetFontHeight(tipFont) + 1);
    m_tip->setAlignment(Qt::AlignCenter);
    m_tip->setStyleSheet(QString::fromLatin1(kWhiteText));
    m_tip->setText(QStringLiteral("Vyn有新版本，立即更新吧！"));
    m_version->setGeometry(
        1, m_tip->y() + m_tip->height() + 4, width() - 2, GetAppFontHeight() + 1);
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setStyleSheet(QString::fromLatin1(kWhiteText));
    m_version->setTextFormat(Qt::RichText);
    m_version->setText(NewVersionLinks());
    m_version->show();
    if (!m_desc) {
        m_desc = new QTextEdit(this);
        m_desc->setReadOnly(true);
        m_desc->setFrameShape(QFrame::NoFrame);
        m_desc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_desc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_desc->setGeometry(20, 194, width() - 40, 116);
        m_desc->setStyleSheet(QStringLiteral("color:#555555;background:#ffffff;"));
    }
    m_desc->show();
    m_cancel->setGeometry(width() - 80 - 20, height() - 26 - 20, 80, 26);
    m_confirm->setGeometry(m_cancel->x() - 12 - 80, m_cancel->y(), 80, 26);
    m_confirm->show();
    m_cancel->show();
    LayoutTitleBar();
}

void UpgradeDlg::LayoutTitleBar()
{
    CBaseDialog::LayoutTitleBar();
}

void UpgradeDlg::OnReturnPressed()
{
    // The forced download has no confirm button, and Return must not end it.
    if (m_confirm->isVisible())
        on_confirm_clicked();
}

void UpgradeDlg::OnEscapePressed() {}

void UpgradeDlg::on_cancel_clicked()
{
    if (m_mode == StartupMode) {
        done(m_info.version_type == 2 ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    StopDownload();
    StopWatch();
    hide();
}

void UpgradeDlg::closeEvent(QCloseEvent *event)
{
    on_cancel_clicked();
    // The kept dialog lives on for the next check.
    event->ignore();
}

void UpgradeDlg::paintEvent(QPaintEvent *event)
{
    CBaseDialog::paintEvent(event);
    if (m_look != 1)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect band(0, 0, width(), 174);
    QLinearGradient gradient(band.topLeft(), band.bottomLeft());
    gradient.setColorAt(0, QColor(0x44, 0x90, 0xF0));
    gradient.setColorAt(0.5, QColor(0x60, 0xAC, 0xF4));
    gradient.setColorAt(1, QColor(0x82, 0xC6, 0xF6));
    painter.fillRect(band, gradient);
}

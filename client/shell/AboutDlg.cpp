/*
 * Fills a fixed-size dialog with the product's icon, version and links. The constructor first
 * creates the labels, then sets up the window, then writes the texts, because InitTexts
 * dereferences labels that BuildForm makes. Links are HTML anchors inside labels, and a click on
 * one goes through a shared handler to OpenUrl.
 */
#include "AboutDlg.h"

#include "WebPages.h"
#include "client/core/GlobalFunctions.h"
#include "client/widgets/DesktopLinks.h"
#include "client/widgets/FormChild.h"

#include <QDate>
#include <QFrame>
#include <QLabel>

namespace {
const char *const kLinkStyle = "color:rgb(39,119,248);text-decoration:none;";

// The three values are filled in by one arg() call, which does not rescan what it has inserted, so
// a percent sequence in the address, such as %20, is not mistaken for a placeholder. The text goes
// in as HTML without escaping and must not contain raw markup characters.
QString Anchor(WebPage page, const QString &text)
{
    return QStringLiteral("<a style=\"%1\" href=\"%2\">%3</a>")
        .arg(QString::fromLatin1(kLinkStyle), WebPageUrl(page), text);
}

QLabel *CentredLabel(QWidget *parent, const char *name, QRect geometry)
{
    auto *label = MakeFormChild<QLabel>(parent, name, geometry);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void OpenLinks(QLabel *label)
{
    label->setTextFormat(Qt::RichText);
    // QLabel emits linkActivated because its openExternalLinks is off by default; turning that on
    // would bypass this handler. The label is also the context object, so the connection ends with
    // it.
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &link) {
        OpenUrl(link, QString());
    });
}
} // namespace

AboutDlg::AboutDlg(QWidget *parent)
    : CBaseDialog(parent)
{
    BuildForm();
    setWindowTitle(QStringLiteral("关于产品"));
    // Adds the tool flag to the flags already set instead of replacing them, which keeps what the
    // base dialog chose.
    setWindowFlags(windowFlags() | Qt::Tool);
    HideTitleButtons(true, true, false);
    // The child geometries in BuildForm are fixed for a width of 400: 398 wide from x = 1 leaves
    // one pixel on each side. Resizing the dialog means changing them too.
    setFixedSize(400, 283);
    InitTexts();
    LayoutTitleBar();
}

void AboutDlg::BuildForm()
{
    setObjectName(QStringLiteral("AboutDlg"));
    QLabel *icon = CentredLabel(this, "icon", QRect(170, 30, 58, 58));
    icon->setPixmap(QPixmap(QStringLiteral(":/img/icns/win/app.ico")));
    icon->setScaledContents(true);
    QLabel *title = CentredLabel(this, "title", QRect(1, 110, 398, 20));
    title->setText(QStringLiteral("Vyn，云端文件随时可用"));
    m_version = CentredLabel(this, "version", QRect(1, 130, 398, 16));
    m_version->setStyleSheet(QStringLiteral("color:#999999;"));
    auto *line = MakeFormChild<QFrame>(this, "line", QRect(1, 170, 398, 1));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("border:1px solid rgb(226, 230, 230);"));
    m_protocol = CentredLabel(this, "protocol", QRect(1, 184, 398, 20));
    m_protocol->setWordWrap(false);
    m_copyright = CentredLabel(this, "copyright", QRect(1, 204, 398, 20));
    m_copyright->setStyleSheet(QStringLiteral("color:#999999;\n"));
    m_copyright->setWordWrap(false);
    OpenLinks(m_protocol);
    OpenLinks(m_copyright);
}

void AboutDlg::InitTexts()
{
    m_version->setText(QStringLiteral("当前版本号：%1").arg(GetAppVersion()));
    m_protocol->setText(Anchor(WebPage::UserAgreement, QStringLiteral("《Vyn用户服务协议》"))
                        + QStringLiteral("和")
                        + Anchor(WebPage::PrivacyPolicy, QStringLiteral("《Vyn隐私政策》")));
    // The placeholders are numbered by argument and not by position: %1 is the address, %2 the
    // year and %3 the style. The year is read from the system clock each time the texts are set.
    m_copyright->setText(QStringLiteral("Copyright © %2 <a style=\"%3\" href=\"%1\">Vyn</a> "
                                        "All Rights Reserved")
                             .arg(WebPageUrl(WebPage::MakerHome),
                                  QString::number(QDate::currentDate().year()),
                                  QString::fromLatin1(kLinkStyle)));
}

#include "ShareProtocolDlg.h"

#include "client/api/CRequestHttps.h"
#include "client/core/DataCenter.h"
#include "common/Infor.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace {
const QByteArray kContentsMarker = "<div class=\"terms-contents\" id=\"js_terms_contents\">";
const QByteArray kNavigationMarker = "<div class=\"terms-nav\" id=\"js_terms_nav\">";
} // namespace

ShareProtocolDlg::ShareProtocolDlg(QWidget *parent, QString *errorText)
    : CBaseDialog(parent)
{
    BuildForm();
    QMetaObject::connectSlotsByName(this);
    SetTitle(QStringLiteral("Vyn用户分享服务协议"));
    GetShareProtocol(errorText);
    AddLineSpacing(m_protocol);
    LayoutTitleBar();
}

void ShareProtocolDlg::AddLineSpacing(QTextEdit *text)
{
    QTextBlockFormat format;
    format.setLineHeight(10, QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(text->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}

void ShareProtocolDlg::BuildForm()
{
    setObjectName(QStringLiteral("ShareProtocolDlg"));
    setFixedSize(700, 700);
    setStyleSheet(QStringLiteral("ShareProtocolDlg{background-color:#ffffff;}"));
    m_protocol = new QTextEdit(this);
    m_protocol->setObjectName(QStringLiteral("protocol"));
    m_protocol->setGeometry(30, 55, 640, 545);
    m_protocol->setReadOnly(true);
    m_protocol->setFrameShape(QFrame::NoFrame);
    m_protocol->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_protocol->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QString barStyle;
    DataCenter::GetInstance()->GetVScrollBarStyle(&barStyle);
    m_protocol->verticalScrollBar()->setStyleSheet(barStyle);
    m_hint = new QLabel(QStringLiteral("请阅读并同意此协议"), this);
    m_hint->setObjectName(QStringLiteral("label"));
    m_hint->setGeometry(30, 620, 300, 30);
    m_hint->setStyleSheet(QStringLiteral("color:#555555;"));
    m_cancel = new QPushButton(QStringLiteral("不同意"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setGeometry(450, 620, 100, 32);
    m_cancel->setAutoDefault(false);
    m_cancel->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:#ffffff;color:#333333;border:1px solid #cccccc;"
        "border-radius:4px;}"
        "QPushButton:hover{background-color:#2666e3;color:#ffffff;border-color:#2666e3;}"));
    m_confirm = new QPushButton(QStringLiteral("同意"), this);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    m_confirm->setGeometry(570, 620, 100, 32);
    m_confirm->setAutoDefault(false);
    m_confirm->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:#2777f8;color:#ffffff;border:none;border-radius:4px;}"
        "QPushButton:hover{background-color:#2666e3;}"));
}

QByteArray ShareProtocolDlg::ExtractTerms(const QByteArray &page)
{
    const int start = page.indexOf(kContentsMarker);
    const int end = page.indexOf(kNavigationMarker);
    if (start < end)
        return page.mid(qMax(start, 0), end - qMax(start, 0));
    return page;
}

void ShareProtocolDlg::GetShareProtocol(QString *errorText)
{
    Infor trace(LOG_DEBUG, "ShareProtocolDlg::GetShareProtocol");
    QByteArray page;
    HttpRequestInfo info;
    info.url = ServiceHosts::Url(ServiceHosts::kWeb,
                                 QStringLiteral("/static/plug/public_share/protocol_share.html"));
    info.method = 0;
    info.out = &page;
    info.encodeBodyAsData = false;
    info.rewriteUrl = true;
    info.ecAllowed = false;
    info.useTimeout = true;
    CRequestHttps http;
    if (http.Request(info) != 0) {
        *errorText = QStringLiteral("网络异常，分享失败！");
        return;
    }
    m_protocol->setHtml(QString::fromUtf8(ExtractTerms(page)));
}

void ShareProtocolDlg::on_confirm_clicked()
{
    accept();
}

void ShareProtocolDlg::on_cancel_clicked()
{
    reject();
}

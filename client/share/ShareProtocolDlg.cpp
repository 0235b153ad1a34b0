/*
 * Shows the sharing agreement and lets the user accept or refuse it. The constructor builds the
 * form, fetches the agreement from the service while the caller waits, and puts its terms into a
 * read-only text field. A failed fetch is reported only through errorText and the dialog is still
 * constructed, so the caller has to look at that text before showing it. The user's answer is the
 * dialog's result code.
 */
#include "ShareProtocolDlg.h"

#include "client/api/ShareRequests.h"
#include "client/core/DataCenter.h"
#include "common/Infor.h"
#include "common/Logger.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

ShareProtocolDlg::ShareProtocolDlg(QWidget *parent, QString *errorText)
    : CBaseDialog(parent)
{
    BuildForm();
    // Connects the buttons to on_confirm_clicked and on_cancel_clicked by object name. It must run
    // after BuildForm has created and named them, and renaming either side breaks the connection
    // silently.
    QMetaObject::connectSlotsByName(this);
    SetTitle(QStringLiteral("Vyn用户分享服务协议"));
    GetShareProtocol(errorText);
    // Must follow the fetch: setHtml() replaces the document, and with it formatting applied
    // earlier.
    AddLineSpacing(m_protocol);
    LayoutTitleBar();
}

// Adds 10 pixels between the lines of the whole document. The cursor is a separate one on the
// document, so the user sees no selection, and merging keeps the other block settings that came
// from the HTML.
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
    // Long lines wrap at the width of the field, QTextEdit's default, so only vertical scrolling
    // is needed.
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
    // Keeps Enter from pressing this button; the same is set for the other one, so an answer takes
    // a deliberate click or the space bar.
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

// Leaves *errorText untouched on success, so the caller should pass in an empty string. On failure
// the text field stays empty.
void ShareProtocolDlg::GetShareProtocol(QString *errorText)
{
    Infor trace(LOG_DEBUG, "ShareProtocolDlg::GetShareProtocol");
    QByteArray page;
    if (!ShareRequests::FetchAgreement(&page)) {
        *errorText = QStringLiteral("网络异常，分享失败！");
        return;
    }
    // The terms are cut out of the page as raw bytes and decoded as UTF-8 only afterwards.
    m_protocol->setHtml(QString::fromUtf8(ShareRequests::ExtractTerms(page)));
}

void ShareProtocolDlg::on_confirm_clicked()
{
    accept();
}

void ShareProtocolDlg::on_cancel_clicked()
{
    reject();
}

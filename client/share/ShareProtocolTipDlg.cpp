/*
 * Shows a fixed-size notice with one button, built whole in the constructor from absolutely placed
 * widgets. The button closes the dialog as accepted, so the caller can tell going on from a
 * dismissal by the dialog's result. The notice text takes its line spacing from ShareProtocolDlg,
 * which keeps the two share dialogs alike.
 */
#include "ShareProtocolTipDlg.h"

#include "ShareProtocolDlg.h"
#include "client/core/DataCenter.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace {
QString NoticeText()
{
    return QStringLiteral(
        "       为了共同维护良好的网络环境，每次分享的文件将会经过机器检测，请勿分享违规文件。\n"
        "       Vyn科技严厉打击色情低俗等不良信息的传播行为。");
}
} // namespace

ShareProtocolTipDlg::ShareProtocolTipDlg(QWidget *parent)
    : CBaseDialog(parent)
{
    setObjectName(QStringLiteral("ShareProtocolTipDlg"));
    setFixedSize(400, 380);
    setStyleSheet(QStringLiteral("ShareProtocolTipDlg{background-color:#ffffff;}"));
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setGeometry(0, 55, width(), 140);
    m_icon->setAlignment(Qt::AlignCenter);
    // Stays null when the lookup yields no picture; the label is then left blank and the dialog
    // still works.
    QPixmap *picture = nullptr;
    DataCenter::GetInstance()->GetPixmap(QStringLiteral("icon_sharing_checking"), &picture, false);
    if (picture)
        m_icon->setPixmap(*picture);
    m_tip = new QTextEdit(this);
    m_tip->setObjectName(QStringLiteral("tip"));
    m_tip->setGeometry(30, 205, 340, 100);
    m_tip->setReadOnly(true);
    m_tip->setFrameShape(QFrame::NoFrame);
    m_tip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tip->setStyleSheet(QStringLiteral("QTextEdit{color:#555555;background:transparent;}"));
    m_tip->setPlainText(NoticeText());
    // Comes after setPlainText, which replaces the document that the spacing has to apply to.
    ShareProtocolDlg::AddLineSpacing(m_tip);
    m_confirm = new QPushButton(QStringLiteral("下一步"), this);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    m_confirm->setGeometry(140, 320, 120, 34);
    m_confirm->setAutoDefault(false);
    m_confirm->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:#2777f8;color:#ffffff;border:none;border-radius:4px;}"
        "QPushButton:hover{background-color:#2666e3;}"));
    // Ties the child named "confirm" to on_confirm_clicked by name, so it must run after the
    // button exists and has its object name; renaming either one silently breaks the button.
    QMetaObject::connectSlotsByName(this);
    SetTitle(QStringLiteral("分享提示"));
    LayoutTitleBar();
}

void ShareProtocolTipDlg::on_confirm_clicked()
{
    accept();
}

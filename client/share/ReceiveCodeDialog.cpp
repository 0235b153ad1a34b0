/*
 * Obtains a share's details and, if needed, the access code for them. The caller constructs the
 * dialog and calls Verify before showing it, which fills info and errorText; false is the cue to
 * exec the dialog. The button handler then tests the typed code against info and calls Verify
 * again, closing the dialog when that returns true.
 */
#include "ReceiveCodeDialog.h"

#include "ShareFace.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "client/widgets/CLabelImage.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QString EditStyle()
{
    QString menu;
    DataCenter::GetInstance()->GetMenuStyle(&menu);
    return menu + QStringLiteral("QLineEdit{border:1px solid #dedede;border-radius:4px;}");
}

QString SignedInUserId()
{
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    return login.userId;
}
} // namespace

ReceiveCodeDialog::ReceiveCodeDialog(QWidget *parent, QString share_code, QString code)
    : CBaseDialog(parent)
    , share_code(share_code)
    , code(code)
{
    BuildForm();
    // Connects on_btnVerifyCode_clicked by the button's object name, so it has to run after
    // BuildForm has created and named the children.
    QMetaObject::connectSlotsByName(this);
    connect(this, &ReceiveCodeDialog::getUserFace, this, &ReceiveCodeDialog::onGetUserFace);
    // The sharer's face heads the dialog: a title bar caption and its line
    // would run through it. "访问码" stays the window's title.
    LayoutTitleBar();
}

void ReceiveCodeDialog::BuildForm()
{
    setObjectName(QStringLiteral("ReceiveCodeDialog"));
    setFixedSize(330, 159);
    setWindowTitle(QStringLiteral("访问码"));
    setStyleSheet(QStringLiteral("background-color: #ffffff;color:#6e6e6e;border:none;"));
    m_face = new CLabelImage(this);
    m_face->setObjectName(QStringLiteral("face"));
    m_face->setGeometry(140, 20, 40, 40);
    m_from = new QLabel(QStringLiteral("xx的分享"), this);
    m_from->setObjectName(QStringLiteral("labelFrom"));
    m_from->setGeometry(60, 70, 211, 24);
    m_from->setAlignment(Qt::AlignCenter);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("editcode"));
    m_edit->setGeometry(20, 100, 191, 26);
    QFont font = m_edit->font();
    font.setPointSize(10);
    m_edit->setFont(font);
    m_edit->setPlaceholderText(QStringLiteral("请输入访问码"));
    m_edit->setStyleSheet(EditStyle());
    m_edit->setText(code);
    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setObjectName(QStringLiteral("btnVerifyCode"));
    m_confirm->setGeometry(220, 100, 91, 26);
    m_confirm->setStyleSheet(
        QStringLiteral("border-radius:4px;\nbackground-color: #2777f8;\ncolor:#ffffff;"));
    // Buttons in a dialog are auto-default and react to Return; this one does not, and
    // OnReturnPressed calls its handler instead.
    m_confirm->setAutoDefault(false);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("labelerror"));
    m_error->setGeometry(20, 130, 290, 16);
    m_error->setStyleSheet(QStringLiteral("color:red"));
    m_error->hide();
}

bool ReceiveCodeDialog::Verify()
{
    // Read before the request, because GetShareDetail writes into info. An empty user_id means
    // that no answer has named the sharer yet.
    const bool first = info.user_id.isEmpty();
    // Kept when there is no answer or the refusal names no reason: the page
    // must not go on with empty details.
    errorText = QStringLiteral("网络异常，请刷新重试");
    int errorCode = 0;
    const bool ok = GetShareDetail(share_code, code, &info, &errorCode, &errorText);
    if (first) {
        // A refusal still names the sharer, so the header is filled once, from the first answer.
        QFont font = QApplication::font();
        font.setBold(true);
        font.setPointSize(font.pointSize() + 2);
        m_from->setFont(font);
        m_from->setText(QStringLiteral("来自%1的分享").arg(info.user_name));
        emit getUserFace(info.face);
    }
    if (ok) {
        // Takes back the network message set above, because the page treats any text left here as
        // a failure.
        errorText.clear();
        return true;
    }
    // Other failures count as true: with errorCode still 0, for example, no code is asked for and
    // errorText carries the message.
    return errorCode != kCodeMissing && errorCode != kCodeWrong;
}

// Compares with the sharer's id in info, so Verify has to run first.
bool ReceiveCodeDialog::IsOwnShare() const
{
    return SignedInUserId() == info.user_id;
}

void ReceiveCodeDialog::OnReturnPressed()
{
    on_btnVerifyCode_clicked();
}

void ReceiveCodeDialog::on_btnVerifyCode_clicked()
{
    m_error->hide();
    code = m_edit->text();
    QString error;
    // These tests spare a request. If the last answer brought a receive_code, the entry must equal
    // it, including upper and lower case; otherwise just its length is compared. With recvcode_len
    // at 4, "ab1" is refused here.
    if (!info.receive_code.isEmpty() && code.isEmpty()) {
        error = QStringLiteral("请输入访问码");
    } else if (code.size() != info.recvcode_len
               || (!info.receive_code.isEmpty() && info.receive_code != code)) {
        error = QStringLiteral("访问码错误");
    } else if (Verify()) {
        accept();
        return;
    } else {
        error = errorText;
    }
    m_error->setText(error);
    m_error->show();
}

void ReceiveCodeDialog::onGetUserFace(QString face)
{
    ShareFace::Load(m_face, face, "ReceiveCodeDialog::onGetUserFace");
}

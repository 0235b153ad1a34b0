// CShareView: renewing expired shares through the share dialog.
#include "CShareView.h"
#include "ShareFileWnd.h"
#include "client/api/ShareRequests.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "common/widgets/MyMessageBox.h"

// Returns false only when the user declines the confirmation. An error from SetShareFiles is
// passed on as a message, and the result is still true.
bool CShareView::RenewShares(const QStringList &ids)
{
    MyMessageBox box(this, QStringLiteral("信息提示"), QStringLiteral("确定续期分享？"));
    box.SetTipText(QStringLiteral("分享的内容带有BT文件将会被过滤！"));
    box.SetAgreement(QStringLiteral("《Vyn用户分享服务协议》"), ShareRequests::AgreementUrl());
    if (box.exec() != QDialog::Accepted)
        return false;
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    QString codes;
    // Each id is followed by a comma, the last one included: ids a and b give "a,b,".
    for (const QString &id : ids)
        codes += id + QLatin1Char(',');
    ShareFileWnd dialog(this);
    QString error;
    dialog.SetShareFiles(codes, login.cookies, login.userId, &error, true, false);
    if (!error.isEmpty())
        emit notifyMessage(error, 1);
    else if (ids.size() == 1)
        dialog.exec();
    else
        emit notifyMessage(QStringLiteral("续期成功"), 3);
    return true;
}

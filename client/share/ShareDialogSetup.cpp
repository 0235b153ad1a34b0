#include "ShareDialogSetup.h"

#include "ShareFileWnd.h"
#include "ShareProtocolDlg.h"
#include "ShareProtocolTipDlg.h"
#include "client/browser/ShareDialogs.h"

void InstallShareDialogs()
{
    ShareDialogs::Dialogs dialogs;
    dialogs.notice = [](QWidget *parent) {
        ShareProtocolTipDlg notice(parent);
        return notice.exec() == QDialog::Accepted;
    };
    dialogs.agreement = [](QWidget *parent, QString *error) {
        ShareProtocolDlg agreement(parent, error);
        if (!error->isEmpty())
            return -1;
        return agreement.exec() == QDialog::Accepted ? 1 : 0;
    };
    dialogs.share = [](QWidget *parent,
                       const QString &ids,
                       const QMap<QString, QString> &headers,
                       const QString &userId,
                       QString *error,
                       bool refreshSize) {
        ShareFileWnd dialog(parent);
        dialog.SetShareFiles(ids, headers, userId, error, false, refreshSize);
        if (error->isEmpty())
            dialog.exec();
    };
    ShareDialogs::Install(dialogs);
}

/*
 * Plugs this module's notice, agreement and share dialogs into the ShareDialogs interface, so that
 * code knowing only the interface can run them.
 */
#include "ShareDialogSetup.h"

#include "ShareFileWnd.h"
#include "ShareProtocolDlg.h"
#include "ShareProtocolTipDlg.h"
#include "client/browser/ShareDialogs.h"

namespace {
class SharePageDialogs : public ShareDialogs
{
public:
    bool RunNotice(QWidget *parent) override
    {
        ShareProtocolTipDlg notice(parent);
        return notice.exec() == QDialog::Accepted;
    }

    int RunAgreement(QWidget *parent, QString *error) override
    {
        ShareProtocolDlg agreement(parent, error);
        // The agreement's constructor may already fill the error; the dialog is then not run and
        // -1 marks the failure, apart from 0 for declined and 1 for accepted.
        if (!error->isEmpty())
            return -1;
        return agreement.exec() == QDialog::Accepted ? 1 : 0;
    }

    void RunShare(QWidget *parent,
                  const QString &ids,
                  const QMap<QString, QString> &headers,
                  const QString &userId,
                  QString *error,
                  bool refreshSize) override
    {
        ShareFileWnd dialog(parent);
        dialog.SetShareFiles(ids, headers, userId, error, false, refreshSize);
        if (error->isEmpty())
            dialog.exec();
    }
};
} // namespace

void InstallShareDialogs()
{
    // A static object outlives this call, so the pointer handed over stays valid.
    static SharePageDialogs dialogs;
    ShareDialogs::SetInstance(&dialogs);
}

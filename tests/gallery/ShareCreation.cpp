// Sharing one's own files: the notice and the agreement before the first
// share, and the share dialog made with its options, renewed, for an account
// that may not choose its code, and with the access code switched off.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/core/DataCenter.h"
#include "client/records/LoginInfo.h"
#include "client/share/ShareFileWnd.h"
#include "client/share/ShareProtocolDlg.h"
#include "client/share/ShareProtocolTipDlg.h"
#include "common/widgets/CheckButton.h"
#include "testing/support/FakeApi.h"

namespace {
// Signs in the gallery's account and gives it a folder to share, as a VIP
// account or not; the folder's id.
qint64 Prepare(bool vip)
{
    FakeService &service = GalleryService::Api().Service();
    const FakeSession session = service.Edit([vip](FakeState &state) {
        // The mark goes into the service's record, not into the client's UserInfo, and is in place
        // before the sign-in.
        state.Record(FakeApi::kUserId).profile.mark = vip ? 1 : 0;
        return state.SignIn(FakeApi::kUserId);
    });
    DataCenter::GetInstance()->SetLoginInfo(
        {{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
        QString::number(FakeApi::kUserId),
        0);
    const qint64 folder
        = GalleryService::Api().AddFolder(QStringLiteral("2024年度项目资料与会议纪要"));
    GalleryService::Api().AddFile(
        QStringLiteral("方案.pdf"), QByteArray(3 * 1024 * 1024, 'p'), folder);
    GalleryService::Api().AddFile(QStringLiteral("纪要.docx"), QByteArray(420 * 1024, 'd'), folder);
    return folder;
}

// The account record is shared by the gallery's entries, so a mark left at 1 would turn later ones
// into VIP pictures.
void Restore()
{
    GalleryService::Api().Service().Edit([](FakeState &state) {
        state.Record(FakeApi::kUserId).profile.mark = 0;
        return 0;
    });
}

// The share is made before Restore is called, while the service's record still carries the mark
// that was asked for.
ShareFileWnd *Made(bool vip)
{
    const qint64 folder = Prepare(vip);
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    auto *dialog = new ShareFileWnd(nullptr);
    QString error;
    // The id list ends in a comma even for a single id: folder 12 is passed as "12,".
    dialog->SetShareFiles(QString::number(folder) + QLatin1Char(','),
                          login.cookies,
                          login.userId,
                          &error,
                          false,
                          false);
    Restore();
    return dialog;
}

// Makes a share first to obtain a code and deletes that dialog. The second dialog then gets the
// code in place of file ids, with the fifth argument true for a renewal.
QWidget *Renewed()
{
    ShareFileWnd *made = Made(false);
    const QString code = made->GetShareCode();
    delete made;
    GalleryService::Api().Service().Edit([&](FakeState &state) {
        // One minute before the service's own clock, so the share has already expired when the
        // second dialog asks about it.
        state.Record(FakeApi::kUserId).shares[code].expireTime = state.Now() - 60;
        return 0;
    });
    LoginInfo login;
    DataCenter::GetInstance()->GetLoginInfo(&login);
    auto *dialog = new ShareFileWnd(nullptr);
    QString error;
    dialog->SetShareFiles(
        code + QLatin1Char(','), login.cookies, login.userId, &error, true, false);
    return dialog;
}

QWidget *CodeOff()
{
    // Made as VIP, because the other account may not choose its code.
    ShareFileWnd *dialog = Made(true);
    auto *box = dialog->findChild<CheckButton *>(QStringLiteral("checkBindReceiveCode"));
    box->SetChecked(false);
    // The handler is called by hand, since the box was set in code and not clicked.
    dialog->on_checkBindReceiveCode_clicked();
    return dialog;
}

QWidget *Agreement()
{
    QString error;
    return new ShareProtocolDlg(nullptr, &error);
}
} // namespace

VYN_GALLERY("share_notice", [] { return new ShareProtocolTipDlg(nullptr); });
VYN_GALLERY("share_agreement", [] { return Agreement(); });
VYN_GALLERY("share_create_options", [] { return Made(true); });
VYN_GALLERY("share_create_renewal", [] { return Renewed(); });
VYN_GALLERY("share_create_no_code_choice", [] { return Made(false); });
VYN_GALLERY("share_create_code_off", [] { return CodeOff(); });

// The archive extraction dialog in each of its modes, and its progress tip.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/browser/CloudFolderPicker.h"
#include "client/core/DataCenter.h"
#include "client/share/CNetPackageExtractDialog.h"
#include "client/share/CNetPackageExtractView.h"
#include "testing/fakeservice/FakeArchive.h"
#include "testing/fakeservice/FakeExtractRoutes.h"
#include "testing/support/FakeApi.h"

#include <QTimer>

namespace {
using Dialog = CNetPackageExtractDialog;

const char *const kPassword = "gallery";

// Entries give a path, a folder flag and the content. 文档 is a folder with its own entry, while 设计稿
// exists only as the prefix of two paths, yet Contents selects it by name.
QList<FakeArchive::Entry> SampleEntries()
{
    QList<FakeArchive::Entry> entries{{QStringLiteral("设计稿/首页.png"), false, "png"},
                                      {QStringLiteral("设计稿/详情页.png"), false, "png"},
                                      {QStringLiteral("文档"), true, {}},
                                      {QStringLiteral("需求说明.docx"), false, "docx"},
                                      {QStringLiteral("进度表.xlsx"), false, "xlsx"},
                                      {QStringLiteral("演示视频.mp4"), false, "mp4"},
                                      {QStringLiteral("说明.txt"), false, "txt"}};
    return entries;
}

// Signs the sample account in; the pick code of a new archive of those bytes.
QString Archive(const QString &name, const QByteArray &bytes)
{
    FakeApi &api = GalleryService::Api();
    const FakeSession session
        = api.Service().Edit([](FakeState &state) { return state.SignIn(FakeApi::kUserId); });
    DataCenter::GetInstance()->SetLoginInfo(
        {{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
        QString::number(FakeApi::kUserId),
        0);
    return api.PickCode(api.AddFile(name, bytes));
}

void Step()
{
    // The callback has to return something for Edit to hand back; the 0 is not used.
    GalleryService::Api().Service().Edit([](FakeState &state) {
        FakeExtract::Step(state, FakeApi::kUserId);
        return 0;
    });
}

Dialog *Opened(const QString &name, const QByteArray &bytes)
{
    auto *dialog = new Dialog(nullptr);
    QString error;
    // Archive runs while the arguments are evaluated, so the sign-in and the upload are done
    // before OpenPackage starts. The error text is dropped and the dialog returned either way,
    // which lets a failing archive be pictured too.
    dialog->OpenPackage(name, Archive(name, bytes), &error);
    return dialog;
}

QByteArray Zip(const QString &password = QString())
{
    return FakeArchive::Write(SampleEntries(), FakeArchive::Format::Zip, password);
}

Dialog *Preparing()
{
    Dialog *dialog = Opened(QStringLiteral("项目资料-2024年第三季度-设计与文档.zip"), Zip());
    // A single step leaves the extraction unfinished. The state is then polled by hand and the
    // timer stopped, so the picture stays at this point.
    Step();
    dialog->OnGetExtractState();
    dialog->GetStateTimer()->stop();
    return dialog;
}

Dialog *Contents(bool extracting)
{
    Dialog *dialog = Opened(QStringLiteral("项目资料.zip"), Zip());
    // Two steps, against one in Preparing, come before the poll, because the entries selected
    // below must already be listed.
    Step();
    Step();
    dialog->OnGetExtractState();
    dialog->GetView()->SetItemSelected(QStringLiteral("设计稿"), true);
    dialog->GetView()->SetItemSelected(QStringLiteral("说明.txt"), true);
    if (extracting) {
        // Stands in for the folder picker, so confirming gets folder 0 without waiting for a user.
        // It is reset right after, so that later entries do not inherit it.
        CloudFolderPicker::SetPickerForTest(
            [](QWidget *) { return QStringList{QStringLiteral("0")}; });
        dialog->OnConfirmBtnClicked();
        CloudFolderPicker::SetPickerForTest({});
        // Progress is fetched once by hand and its timer stopped, to hold the tip still.
        dialog->OnGetExtractProgress();
        dialog->GetProgressTimer()->stop();
    }
    return dialog;
}
} // namespace

VYN_GALLERY("extract_preparing", Preparing);
VYN_GALLERY("extract_failed",
            [] { return Opened(QStringLiteral("旧格式.rar"), "Rar!\x1a\x07 old format"); });
// No step or poll follows, so the dialog stays as opening the encrypted archive left it.
VYN_GALLERY("extract_password", [] {
    return Opened(QStringLiteral("加密资料.zip"), Zip(QString::fromLatin1(kPassword)));
});
VYN_GALLERY("extract_contents", [] { return Contents(false); });
VYN_GALLERY("extract_progress_tip", [] { return Contents(true); });

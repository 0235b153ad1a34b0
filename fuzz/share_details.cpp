// The reply of a share's details and of its folder pages ("pc/share/snap"),
// fed as JSON. The first byte picks the reader.

#include "FuzzSupport.h"
#include "client/records/CDirNode.h"
#include "client/share/ReceiveCodeDialog.h"
#include "client/share/ShareFileView.h"

#include <QJsonDocument>

#include <cstdlib>

namespace {
void Check(bool property)
{
    if (!property)
        std::abort();
}

void Details(const QByteArray &reply)
{
    ShareSnapInfo info;
    int code = 0;
    const QString fallback = QStringLiteral("获取用户信息失败！");
    QString text = fallback;
    const bool ok = ReceiveCodeDialog::ParseShareDetail(reply, &info, &code, &text);
    // A refusal always leaves a text to show: the service's or the caller's.
    Check(ok || !text.isEmpty());
    if (!QJsonDocument::fromJson(reply).isObject()) {
        // What is no JSON object changes nothing.
        Check(!ok && code == 0 && text == fallback && info.user_id.isEmpty()
              && info.expire_time == -1);
    }
}

void Page(quint8 choice, const QByteArray &reply)
{
    CDirNode page;
    const int index = choice % 4;
    if (!ShareFileView::ParseSharePage(reply, QStringLiteral("42"), index, &page))
        return;
    // Every entry is a folder (0) or a file (1) of the folder asked for.
    for (const CNode *child : page.GetChildren()) {
        Check(child->GetType() == 0 || child->GetType() == 1);
        Check(child->GetParentId() == QLatin1String("42"));
        Check(child->GetPage() == index);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Start();
    FuzzSupport::Input input(data, size);
    const quint8 choice = input.Byte();
    const QByteArray reply = input.Rest();
    if (choice < 128)
        Details(reply);
    else
        Page(choice, reply);
    return 0;
}

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

struct SubAppInfo;

namespace docviewer {

class CRequestHttps;

// The viewer's calls of the service's API. Holds no state, so the preview
// thread and the GUI thread share the one instance.
class Requester : public QObject
{
    Q_OBJECT
public:
    static Requester *GetInstance();

    // 1 when the preview's address came, else -1 with the service's message,
    // if any. The exchange runs on http, which another thread may Quit.
    int
    GetPreviewURL(const QString &pickCode, QString *address, QString *message, CRequestHttps *http);
    static int ParsePreviewReply(const QByteArray &reply, QString *address, QString *message);
    // A page's download list {"list": [{"n", "pc", "is_dir"}], "ref_url"} into
    // the record's task count and entries (at most the capacity); a text that is
    // not JSON leaves the record as it was.
    static void ParseDownloadTasks(const QByteArray &json, SubAppInfo *record);

private:
    Requester() = default;
};

} // namespace docviewer

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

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

private:
    Requester() = default;
};

} // namespace docviewer

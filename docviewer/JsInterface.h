#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWebEnginePage;

namespace docviewer {

// The native end of the pages' script objects, reached over the web channel:
// a page's download list and upload request become records for the main client.
class JsInterface : public QObject
{
    Q_OBJECT
public:
    // Calls count only while the page shows one of the service's hosts; without
    // a page (the download cookie), the caller has checked where it came from.
    explicit JsInterface(QWebEnginePage *page = nullptr, QObject *parent = nullptr);

    Q_INVOKABLE void DownloadTask(QString str);
    Q_INVOKABLE void UploadTask(QString str);

private:
    bool FromService() const;

    QPointer<QWebEnginePage> m_page;
    bool m_hasPage;
};

} // namespace docviewer

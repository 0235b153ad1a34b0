#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

// Paces bursts of download-address and upload-initialisation requests: at
// most about 30 to one host in any 5 seconds.
class RequestFlowContrl : public QObject
{
    Q_OBJECT
public:
    static RequestFlowContrl *GetInstance();
    RequestFlowContrl();
    ~RequestFlowContrl() override;

    bool CanRequest(QString url);
    bool AddRequest(QString url);
    int PurgeExpired();

private:
    struct RequestRecord
    {
        QString url;
        qint64 time;
    };

    void RemoveExpired(qint64 now);

    QList<RequestRecord *> m_records;
    QMutex m_mutex;
};

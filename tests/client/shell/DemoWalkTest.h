#pragma once

#include "DemoWalkClient.h"

#include <QObject>
#include <QString>

// The start the walks of the demo share: the service up, the client signed in
// as the demo account before the walk's own steps, and the client's last log
// lines printed when a step failed.
class DemoWalkTest : public QObject
{
    Q_OBJECT

protected:
    DemoWalkClient m_client;
    DemoService &m_service = m_client.Service();
    WId m_main = 0;
    const QString m_pictures = QStringLiteral(GALLERY_PICTURES);

private slots:
    void initTestCase();
    void cleanup();
    void signInThroughTheLoginWindow();
};

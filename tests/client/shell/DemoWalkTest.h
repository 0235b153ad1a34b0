#pragma once

#include "DemoWalkClient.h"

#include <QObject>
#include <QString>

// The start the walks of the demo share: the service up, the client signed in
// as the demo account before the walk's own steps, and the client's last log
// lines printed when a step failed. Each step stands on the ones before it,
// so a failed step ends the walk at once instead of letting later steps wait
// on a window that never comes.
class DemoWalkTest : public QObject
{
    Q_OBJECT

protected:
    DemoWalkClient m_client;
    DemoService &m_service = m_client.Service();
    WId m_main = 0;
    const QString m_pictures = QStringLiteral(GALLERY_PICTURES);
    bool m_stepFailed = false;
    // The first sign-in ticks "下次自动登录".
    bool m_remember = false;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void signInThroughTheLoginWindow();
};

#pragma once

#include <QMutex>
#include <QObject>

// Base of every model of every program: each model guards its own fields.
class CData : public QObject
{
    Q_OBJECT
public:
    CData();
    ~CData() override;

protected:
    QMutex m_mutex;
};

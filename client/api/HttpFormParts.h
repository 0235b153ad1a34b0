#pragma once

#include <QHttpPart>
#include <QString>

class QIODevice;

QHttpPart CreateTextPart(QString name, QString value);
// The device must stay open until the exchange has ended.
QHttpPart CreateFilePart(QString fileName, QIODevice *device);

#pragma once

#include <QList>
#include <QString>

// A QMetaObject::invokeMethod call that names its method by a string literal.
struct ByNameCall
{
    int line = 0; // 1-based, of the word invokeMethod
    QString method;
};

// The calls of invokeMethod in a C++ source whose second argument is a string
// literal. Comments and the insides of literals are not read as code; a name
// held in a variable is not found.
QList<ByNameCall> FindByNameCalls(const QString &source);

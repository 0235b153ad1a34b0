#pragma once

#include <QList>
#include <QString>

// An element status chosen by hand: a transfer element's status is moved by
// TransferLifecycle alone, so that each status means the same wherever it is read.
struct ElementStatusWrite
{
    int line = 0; // 1-based
    QString text; // as written
};

// In a C++ source: every ELEMENT_STATUS_ value outside a comparison or a case
// label, and every number assigned to the status of a name holding "element".
// Comments and literals are not read as code. A status copied from another
// record (a stored row, the lifecycle's own result) is not a choice and is not found.
QList<ElementStatusWrite> FindElementStatusWrites(const QString &source);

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
// label, and every other value assigned to the status of an element: a name
// holding "element", a name the source (or its class's header, given as
// declarations) declares a TransferElementInfo, or a member of a list of
// them (a task's pending, failed and finished lists, a declared list).
// Comments and literals are not read as code. A status copied from another
// record (a stored row's column, another record's status, the lifecycle's
// own result) is not a choice and is not found.
QList<ElementStatusWrite> FindElementStatusWrites(const QString &source,
                                                  const QString &declarations = QString());

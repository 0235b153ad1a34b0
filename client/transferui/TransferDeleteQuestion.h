#pragma once

#include <QString>

class QWidget;

// The question the transfer views ask before TransferOperations::Remove.
class TransferDeleteQuestion
{
public:
    // The local-file option only on downloads. False unless accepted;
    // *deleteLocal is the option's state.
    static bool Ask(QWidget *parent, const QString &text, int direction, bool *deleteLocal);
};

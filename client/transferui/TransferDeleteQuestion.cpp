/*
 * Asks for confirmation in a modal box and returns the answer together with the state of an
 * optional check box.
 */
#include "TransferDeleteQuestion.h"

#include "client/records/TransferCodes.h"
#include "common/widgets/MyMessageBox.h"

bool TransferDeleteQuestion::Ask(QWidget *parent,
                                 const QString &text,
                                 int direction,
                                 bool *deleteLocal)
{
    MyMessageBox box(parent, QStringLiteral("删除提示"), text);
    const bool offer = direction == TRANSFER_DOWNLOAD;
    if (offer)
        box.SetCheckText(QStringLiteral("同时删除本地文件"));
    // Cancelling does not clear a ticked option, so callers must test the result before using
    // *deleteLocal.
    const bool accepted = box.exec() == QDialog::Accepted;
    *deleteLocal = offer && box.IsChecked();
    return accepted;
}

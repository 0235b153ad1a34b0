/*
 * Runs a dialog modally: Exec shows it and waits in a nested event loop that closeEvent ends, so
 * Accept and onrejected store their result before they call close.
 */
#include "CBaseDialog.h"

#include <QCloseEvent>
#include <QEventLoop>

namespace photo {

CBaseDialog::CBaseDialog(QWidget *)
{
    setWindowModality(Qt::ApplicationModal);
}

int CBaseDialog::Exec()
{
    show();
    auto *loop = new QEventLoop(this);
    m_loop = loop;
    loop->exec();
    m_loop = nullptr;
    loop->deleteLater();
    return m_result;
}

void CBaseDialog::Accept()
{
    m_result = 1;
    close();
}

void CBaseDialog::onrejected()
{
    m_result = 0;
    close();
}

void CBaseDialog::closeEvent(QCloseEvent *event)
{
    if (m_loop)
        m_loop->exit(0);
    event->accept();
}

} // namespace photo

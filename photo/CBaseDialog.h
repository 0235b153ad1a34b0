#pragma once

#include "common/widgets/CBaseWnd.h"

#include <QPointer>

class QEventLoop;

namespace photo {

// The photo viewer's modal dialog: a frameless top-level window whose Exec
// runs a loop of its own until the dialog closes. The dialog is not deleted
// when it closes.
class CBaseDialog : public CBaseWnd
{
    Q_OBJECT
public:
    explicit CBaseDialog(QWidget *parent = nullptr);

    // Shows the dialog and returns 1 after Accept, 0 otherwise.
    int Exec();
    void Accept();
    int Result() const { return m_result; }

public slots:
    void onrejected();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QEventLoop> m_loop;
    int m_result = 0;
};

} // namespace photo

// The editor of a share's new access code: for one share with its current
// code, with the warning of a code too short, and for several shares at once.
#include "Gallery.h"
#include "client/share/CVisitCodeWnd.h"

#include <QLineEdit>

namespace {
QWidget *Editor(const QString &current, const QString &typed, bool batch, bool confirm)
{
    auto *dialog = new CVisitCodeWnd(nullptr, current);
    if (batch)
        dialog->SetBatchMode();
    dialog->GetNewCodeEdit()->setText(typed);
    if (confirm)
        dialog->onConfirmBtnClick();
    return dialog;
}
} // namespace

VYN_GALLERY("visit_code_single",
            [] { return Editor(QStringLiteral("k9m2"), QString(), false, false); });
VYN_GALLERY("visit_code_warning",
            [] { return Editor(QStringLiteral("k9m2"), QStringLiteral("ab1"), false, true); });
VYN_GALLERY("visit_code_batch",
            [] { return Editor(QString(), QStringLiteral("ab12"), true, false); });

#pragma once

#include <QMap>
#include <QString>

#include <functional>

class QWidget;

// The dialogs of the files page's share command, which live above the file
// browser: installed at start-up; until then every step is declined.
namespace ShareDialogs {
struct Dialogs
{
    // The notice before the first share: true when the user went on.
    std::function<bool(QWidget *parent)> notice;
    // The agreement: 1 agreed, 0 declined, -1 not shown because it could not
    // be fetched (*error says why).
    std::function<int(QWidget *parent, QString *error)> agreement;
    // Makes the share of ids (each followed by a comma) and shows it; *error
    // is set, and nothing shown, when the share could not be made.
    std::function<void(QWidget *parent,
                       const QString &ids,
                       const QMap<QString, QString> &headers,
                       const QString &userId,
                       QString *error,
                       bool refreshSize)>
        share;
};

void Install(Dialogs dialogs);
const Dialogs &Installed();

// Whether the agreement must still be shown. The service is asked once per
// run; a recorded consent makes the answer "no" for the rest of the run.
bool AgreementNeeded();
void SetAgreementNeeded(bool needed);
// The next AgreementNeeded asks the service again.
void ForgetAgreementForTest();
} // namespace ShareDialogs

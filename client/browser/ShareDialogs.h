#pragma once

#include <QMap>
#include <QString>

class QWidget;

// The dialogs of the files page's share command, which live above the file
// browser: the share pages install them at start-up; until then every step
// is declined.
class ShareDialogs
{
public:
    virtual ~ShareDialogs() = default;

    // The installed dialogs, or null.
    static ShareDialogs *Instance();
    static void SetInstance(ShareDialogs *dialogs);

    // The notice before the first share: true when the user went on.
    virtual bool RunNotice(QWidget *parent) = 0;
    // The agreement: 1 agreed, 0 declined, -1 not shown because it could not
    // be fetched (*error says why).
    virtual int RunAgreement(QWidget *parent, QString *error) = 0;
    // Makes the share of ids (each followed by a comma) and shows it; *error
    // is set, and nothing shown, when the share could not be made.
    virtual void RunShare(QWidget *parent,
                          const QString &ids,
                          const QMap<QString, QString> &headers,
                          const QString &userId,
                          QString *error,
                          bool refreshSize)
        = 0;

    // Whether the agreement must still be shown. The service is asked once per
    // run; a recorded consent makes the answer "no" for the rest of the run.
    static bool AgreementNeeded();
    static void SetAgreementNeeded(bool needed);
    // The next AgreementNeeded asks the service again.
    static void ForgetAgreementForTest();
};

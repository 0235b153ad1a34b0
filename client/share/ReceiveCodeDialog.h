#pragma once

#include "client/records/ShareSnapInfo.h"
#include "common/widgets/CBaseDialog.h"

class CLabelImage;
class QLabel;
class QLineEdit;
class QPushButton;

// The access code of a share. The received-shares page first asks the
// service for the share's details with the code at hand (Verify) without
// showing anything; only when the service wants a code does the dialog run,
// and the user types one. Afterwards the page reads the details, the code
// that worked and the error text.
class ReceiveCodeDialog : public CBaseDialog
{
    Q_OBJECT
public:
    // The service's answers for which the user is asked for a code.
    static const int kCodeMissing = 4100012;
    static const int kCodeWrong = 4100008;

    ReceiveCodeDialog(QWidget *parent, QString share_code, QString code);

    // False only when the service wants an access code.
    bool Verify();
    bool IsOwnShare() const;
    QString GetErrorText() const { return errorText; }
    QString GetReceiveCode() const { return code; }
    void GetShareInfo(ShareSnapInfo *out) const { *out = info; }

    // The details of a share from the service. *errorText keeps the caller's
    // text when the exchange fails or the service gives none.
    static bool GetShareDetail(QString share_code,
                               QString receive_code,
                               ShareSnapInfo *info,
                               int *errorCode,
                               QString *errorText);
    static bool
    ParseShareDetail(QByteArray reply, ShareSnapInfo *info, int *errorCode, QString *errorText);

    CLabelImage *GetFace() const { return m_face; }
    QLabel *GetTitle() const { return m_from; }
    QLineEdit *GetCodeEdit() const { return m_edit; }
    QLabel *GetErrorLine() const { return m_error; }

    void OnReturnPressed() override;

signals:
    void getUserFace(QString face);

public slots:
    void on_btnVerifyCode_clicked();
    void onGetUserFace(QString face);

private:
    void BuildForm();

    CLabelImage *m_face = nullptr;
    QLabel *m_from = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_confirm = nullptr;
    QLabel *m_error = nullptr;
    QString share_code;
    QString code;
    ShareSnapInfo info;
    QString errorText;
};

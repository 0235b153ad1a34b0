#pragma once

#include "client/api/ShareRequests.h"
#include "common/widgets/CBaseDialog.h"

#include <QJsonObject>
#include <QMap>
#include <QRect>
#include <QString>

class CLabelButton;
class CTipWindow;
class CheckButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;

// A share of one's own files, made (or renewed) on the service before the
// dialog shows: its title, size, validity and access code, and the link to
// copy. Every change goes to the service at once; there is nothing to
// confirm, and closing keeps what was applied.
class ShareFileWnd : public CBaseDialog
{
    Q_OBJECT
public:
    explicit ShareFileWnd(QWidget *parent);
    ~ShareFileWnd() override;

    // ids: file and folder ids, or share codes when renewing, each followed by
    // a comma. *errorText stays empty when the share was made and filled in.
    void SetShareFiles(QString ids,
                       QMap<QString, QString> headers,
                       QString userId,
                       QString *errorText,
                       bool renew,
                       bool refreshSize);

    // "1.5 MB"; empty for nothing.
    static QString FormatSizeText(qint64 bytes);
    // The text "复制" copies (withName) or the link field shows.
    QString BuildLinkText(bool withName) const;
    QString CurrentReceiveCode() const;

    QString GetShareCode() const { return m_shareCode; }
    QButtonGroup *GetDurationGroup() const { return m_durations; }
    QButtonGroup *GetCodeGroup() const { return m_codes; }
    CTipWindow *GetToast() const { return m_tip; }

public slots:
    void on_copyBtn_clicked();
    void onClickShareBtn();
    void onClickReceiveBtn();
    void on_btnChangeVerifycode_clicked();
    void on_checkBindReceiveCode_clicked();
    void on_checkAutotoken_clicked();

private:
    void BuildForm();
    void BuildShareRows();
    void BuildLinkRows();
    void BuildCodeRows();
    QLabel *AddLabel(QWidget *parent, const char *name, const QString &text, QRect geometry);
    CheckButton *AddSwitch(QWidget *parent, const char *name);

    // The exchanges with the service (ShareFileWndRequests.cpp).
    void SendShare(QString *errorText);
    void Reshare(QString *errorText);
    void LoadShareInfo(QString *errorText, bool renewing);
    void RefreshTotalSize();
    bool ApplyDuration();
    bool ApplyReceiveCode(const QString &code, QString *errorText);
    void ShowShareReply(const ShareRequests::ShareReply &reply, QString *errorText, bool renewing);

    // What the dialog shows of a share (ShareFileWndFill.cpp).
    void FillShareInfo(const QJsonObject &data, bool renewing);
    void FillReceiveCode(const QJsonObject &data);
    void BuildDurationOptions(const QJsonObject &options, const QString &durationText);
    void PlaceDurationOptions();
    void UpdateCodeArea();
    // The link field shows the link from its start.
    void ShowLink();
    void SetExpiryRowHidden(bool hide);
    void SetCustomCodeHidden(bool hide);
    void ShowExpiry(qint64 seconds);
    void ShowToast(const QString &text, int kind);
    int CheckedDurationValue() const;

    QLabel *m_fileName = nullptr;
    QLabel *m_fName = nullptr;
    QLabel *m_fileSize = nullptr;
    QLabel *m_fSize = nullptr;
    QLabel *m_durationCaption = nullptr;
    QRadioButton *m_radioBtn1 = nullptr;
    QLabel *m_fexpireTime = nullptr;
    QLabel *m_expiryCaption = nullptr;
    QLabel *m_fExTime = nullptr;
    QWidget *m_widget2 = nullptr;
    QLineEdit *m_textEdit = nullptr;
    CLabelButton *m_copy = nullptr;
    QWidget *m_codeWidget = nullptr;
    QRadioButton *m_systemRadio = nullptr;
    QRadioButton *m_customRadio = nullptr;
    CLabelButton *m_changeCode = nullptr;
    QLabel *m_receiveCode = nullptr;
    CheckButton *m_bindCode = nullptr;
    QLabel *m_autoTokenCaption = nullptr;
    CheckButton *m_autoToken = nullptr;
    CTipWindow *m_tip = nullptr;

    QString m_ids;
    QString m_userId;
    QButtonGroup *m_durations = nullptr;
    int m_appliedDuration = -1;
    QButtonGroup *m_codes = nullptr;
    int m_appliedCode = 1;
    QMap<QString, QString> m_headers;
    QString m_shareCode;
    QString m_shareUrl;
    bool m_codeChoiceAllowed = false;
};

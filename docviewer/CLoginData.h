#pragma once

#include "common/CData.h"

#include <QMap>
#include <QPixmap>
#include <QString>

namespace docviewer {

// The state the window and the preview thread share: the login, switches and
// client version of the main client's last record, and the title-bar
// pictures for the screen's pixel ratio.
class CLoginData : public CData
{
    Q_OBJECT
public:
    static CLoginData *GetInstance();

    void SetLoginData(const QMap<QString, QString> &login, const QString &userId);
    void GetLoginData(QMap<QString, QString> *login, QString *userId);
    void SetSwitches(int switches);
    bool IsTestEnvironment();
    bool IsHttpsOn();
    // Builds the API user agent around the main client's version.
    void SetUserAgent(const QString &version);
    QString GetUserAgent();

    // Pictures are loaded once, before other threads exist, and only read afterwards.
    void LoadImages();
    QPixmap GetImage(const QString &name) const;
    // The primary screen's ratio is read by LoadImages; tests pick one.
    void SetPixelRatioForTest(double ratio) { m_pixelRatio = ratio; }

private:
    CLoginData() = default;

    QMap<QString, QString> m_login;
    QString m_userId;
    bool m_testEnvironment = false;
    bool m_https = false;
    QString m_userAgent;
    double m_pixelRatio = 1.0;
    QMap<QString, QPixmap> m_images[3];
};

// The user agent of the web pages, which does not follow the main client's version.
QString GetPageUserAgent();

} // namespace docviewer

#pragma once

#include <QMap>
#include <QString>

#include <mutex>

// The state holder's style sheets, file-type tables, label colours and user
// agents, with the rules its images are named by (the images themselves are
// the widget toolkit's, PixmapTables). Filled on the GUI thread at start-up;
// read-only after, but for the user agents, built on first use from any thread.
class ResourceTables
{
public:
    void GetHScrollBarStyle(QString *out);
    void GetVScrollBarStyle(QString *out);
    void GetMenuStyle(QString *out);
    bool IsCodeFile(QString ext);
    bool IsWordFile(QString ext);
    bool IsPptFile(QString ext);
    bool IsExcelFile(QString ext);
    bool IsTextFile(QString ext);
    bool IsDocumentFile(QString ext);
    bool IsImageSupported(QString ext);
    bool IsAudioSupported(QString ext);
    void InitLabelColors();
    QMap<QString, QString> GetLabelColorIcons();
    QMap<QString, QString> GetLabelIconColors();
    void GetLabelColorList(QMap<QString, int> *out);
    void GetLabelColorIndex(QMap<int, QString> *out);
    QString GetUserAgent();
    QString GetWebUserAgent();
    // The image name a file extension is shown with (a lower-case name).
    static QString FoldIconName(QString name);

private:
    static void ReadStyle(const char *resource, QString *cache, QString *out);
    void BuildUserAgents();

    QString m_vScrollBarStyle;
    QString m_hScrollBarStyle;
    QString m_menuStyle;
    QMap<QString, QString> m_labelColorIcons;
    QMap<QString, QString> m_labelIconColors;
    QMap<QString, int> m_labelColorList;
    QMap<int, QString> m_labelColorIndex;
    std::once_flag m_userAgentsBuilt;
    QString m_userAgent;
    QString m_webUserAgent;
};

#pragma once

#include "LabelInfo.h"

#include <QList>
#include <QString>

// One cloud item as the client shows it: a folder or file of a listing, and
// also an entry of the share, received-files, offline-task and transfer-detail
// lists. The derived texts that depend on the time read the one Clock and are
// made on every call. Nodes are copied with CopyFrom, or whole through Clone.
class CNode
{
public:
    CNode();
    virtual ~CNode();
    virtual CNode *Clone() const = 0;

    // Every member of other, the labels included.
    void CopyFrom(const CNode &other);

    QString GetParentId() const { return m_parentId; }
    void SetParentId(QString id) { m_parentId = id; }
    QString GetRealParentId() const { return m_realParentId; }
    void SetRealParentId(QString id) { m_realParentId = id; }
    QString GetParentName() const { return m_parentName; }
    void SetParentName(QString name) { m_parentName = name; }
    int GetPage() const { return m_page; }
    void SetPage(int page) { m_page = page; }
    QString GetRealFileId() const { return m_realFileId; }
    void SetRealFileId(QString id) { m_realFileId = id; }
    QString GetPickCode() const { return m_pickCode; }
    void SetPickCode(QString pickCode) { m_pickCode = pickCode; }
    // 0 folder, 1 file.
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    QString GetId() const { return m_id; }
    void SetId(QString id) { m_id = id; }
    QString GetName() const { return m_name; }
    void SetName(QString name);
    // Unix seconds as decimal text.
    QString GetUpdateTime() const { return m_updateTime; }
    void SetUpdateTime(QString secondsSinceEpoch) { m_updateTime = secondsSinceEpoch; }
    qint64 GetSize() const { return m_size; }
    void SetSize(qint64 size);
    qint64 GetTotalSize() const { return m_totalSize; }
    void SetTotalSize(qint64 size) { m_totalSize = size; }
    QString GetFileExt() const { return m_fileExt; }
    void SetFileExt(QString ext) { m_fileExt = ext; }
    QString GetSizeText() const { return m_sizeText; }
    QString GetTypeText() const;
    int GetPrivate() const { return m_private; }
    void SetPrivate(int flag) { m_private = flag; }
    int GetIsMark() const { return m_isMark; }
    void SetIsMark(int flag) { m_isMark = flag; }
    bool IsVideo() const { return m_video; }
    void SetVideo(bool video) { m_video = video; }
    bool IsPicture() const { return m_picture; }
    void SetPicture(bool picture) { m_picture = picture; }
    bool IsAudio() const { return m_audio; }
    void SetAudio(bool audio) { m_audio = audio; }
    bool IsLocal() const { return m_local; }
    void SetLocal(bool local) { m_local = local; }
    int GetShareExpireTime() const { return m_shareExpireTime; }
    int GetShareState() const { return m_shareState; }
    void SetShareState(int state) { m_shareState = state; }
    QString GetShareUrl() const { return m_shareUrl; }
    bool IsAutoRenewal() const { return m_autoRenewal == QLatin1String("1"); }
    void SetAutoRenewal(bool renew) { m_autoRenewal = QLatin1String(renew ? "1" : "0"); }
    bool CanGlobalAppeal() const { return m_canGlobalAppeal; }
    QString GetSnapId() const { return m_snapId; }
    void SetSnapId(QString id) { m_snapId = id; }
    int GetOpenTime() const { return m_openTime; }
    void SetOpenTime(int time) { m_openTime = time; }
    void GetLabels(QList<LabelInfo> *out) const { *out = m_labels; }
    void SetLabels(QList<LabelInfo> labels) { m_labels = labels; }
    // The hash of the picture that serves as a folder's cover.
    QString GetFco() const { return m_fco; }
    void SetFco(QString hash) { m_fco = hash; }
    // Review state: 0 normal, 1 violating content, 2 under review.
    int GetIc() const { return m_ic; }
    void SetIc(int state) { m_ic = state; }
    QString GetFailInfo() const { return m_failInfo; }
    void SetFailInfo(QString text) { m_failInfo = text; }

    void SetShareInfo(int expireTime,
                      QString autoRenewal,
                      QString duration,
                      int state,
                      QString receiveCount,
                      QString url,
                      bool haveVioFile,
                      bool canGlobalAppeal);
    void GetShareInfo(int *expireTime,
                      QString *autoRenewal,
                      QString *duration,
                      int *state,
                      QString *receiveCount,
                      QString *url,
                      bool *haveVioFile,
                      bool *canGlobalAppeal) const;
    void SetPropertyInfo(
        QString detailSize, int folderCount, int count, int openTime, int createTime, int playLong);
    void GetPropertyInfo(QString *detailSize,
                         int *folderCount,
                         int *count,
                         int *openTime,
                         int *createTime,
                         int *playLong) const;
    void SetLinkTaskInfo(QString url,
                         int rateDownload,
                         int percentDone,
                         int move,
                         int status,
                         int err,
                         bool canAppeal);
    void GetLinkTaskInfo(QString *url,
                         int *rateDownload,
                         int *percentDone,
                         int *move,
                         int *status,
                         int *err,
                         bool *canAppeal) const;

    QString GetTypeTextByName() const;
    bool IsArchive() const;
    static QString FormatTimeText(qint64 secondsSinceEpoch);
    QString GetUpdateTimeText() const;
    QString GetOpenTimeText() const { return FormatTimeText(m_openTime); }
    QString GetCreateTimeText() const { return FormatTimeText(m_createTime); }
    QString GetShareExpireText() const;

protected:
    CNode(const CNode &) = default;
    CNode &operator=(const CNode &) = default;

private:
    QString m_parentId;
    QString m_realParentId;
    QString m_parentName;
    int m_page = -1;
    QString m_realFileId;
    QString m_pickCode;
    int m_type = 0;
    QString m_id;
    QString m_name;
    QString m_updateTime;
    qint64 m_size = 0;
    qint64 m_totalSize = 0;
    QString m_fileExt;
    QString m_sizeText = QStringLiteral("0");
    QString m_typeText;
    int m_private = 0;
    int m_isMark = 0;
    bool m_video = false;
    bool m_picture = false;
    bool m_audio = false;
    bool m_local = false;
    // Share group.
    int m_shareExpireTime = 0; // negative: never expires
    QString m_shareDuration;
    int m_shareState = 0;
    QString m_receiveCount;
    QString m_shareUrl;
    QString m_autoRenewal;
    bool m_haveVioFile = false;
    bool m_canGlobalAppeal = false;
    QString m_snapId;
    // Properties group.
    int m_openTime = 0;
    int m_createTime = 0;
    int m_folderCount = 0;
    int m_count = 0;
    QString m_detailSize; // formatted by the service
    int m_playLong = 0;
    QList<LabelInfo> m_labels;
    // Offline-task group.
    QString m_linkUrl;
    int m_rateDownload = 0;
    int m_percentDone = 0;
    int m_move = 0;
    int m_status = 0;
    int m_err = 0;
    bool m_canAppeal = true;
    QString m_fco;
    int m_ic = 0;
    // Parts joined by "@@@", possibly holding "want_appeal_ids=".
    QString m_failInfo;
};

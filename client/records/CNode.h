#pragma once

#include "LabelInfo.h"

#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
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

    QString GetParentId() const { return d->m_parentId; }
    void SetParentId(QString id) { d->m_parentId = id; }
    QString GetRealParentId() const { return d->m_realParentId; }
    void SetRealParentId(QString id) { d->m_realParentId = id; }
    QString GetParentName() const { return d->m_parentName; }
    void SetParentName(QString name) { d->m_parentName = name; }
    int GetPage() const { return d->m_page; }
    void SetPage(int page) { d->m_page = page; }
    QString GetRealFileId() const { return d->m_realFileId; }
    void SetRealFileId(QString id) { d->m_realFileId = id; }
    QString GetPickCode() const { return d->m_pickCode; }
    void SetPickCode(QString pickCode) { d->m_pickCode = pickCode; }
    // 0 folder, 1 file.
    int GetType() const { return d->m_type; }
    void SetType(int type) { d->m_type = type; }
    QString GetId() const { return d->m_id; }
    void SetId(QString id) { d->m_id = id; }
    QString GetName() const { return d->m_name; }
    void SetName(QString name);
    // Unix seconds as decimal text.
    QString GetUpdateTime() const { return d->m_updateTime; }
    void SetUpdateTime(QString secondsSinceEpoch) { d->m_updateTime = secondsSinceEpoch; }
    qint64 GetSize() const { return d->m_size; }
    void SetSize(qint64 size);
    qint64 GetTotalSize() const { return d->m_totalSize; }
    void SetTotalSize(qint64 size) { d->m_totalSize = size; }
    QString GetFileExt() const { return d->m_fileExt; }
    void SetFileExt(QString ext) { d->m_fileExt = ext; }
    QString GetSizeText() const { return d->m_sizeText; }
    QString GetTypeText() const;
    int GetPrivate() const { return d->m_private; }
    void SetPrivate(int flag) { d->m_private = flag; }
    int GetIsMark() const { return d->m_isMark; }
    void SetIsMark(int flag) { d->m_isMark = flag; }
    bool IsVideo() const { return d->m_video; }
    void SetVideo(bool video) { d->m_video = video; }
    bool IsPicture() const { return d->m_picture; }
    void SetPicture(bool picture) { d->m_picture = picture; }
    bool IsAudio() const { return d->m_audio; }
    void SetAudio(bool audio) { d->m_audio = audio; }
    bool IsLocal() const { return d->m_local; }
    void SetLocal(bool local) { d->m_local = local; }
    int GetShareExpireTime() const { return d->m_shareExpireTime; }
    int GetShareState() const { return d->m_shareState; }
    void SetShareState(int state) { d->m_shareState = state; }
    QString GetShareUrl() const { return d->m_shareUrl; }
    bool IsAutoRenewal() const { return d->m_autoRenewal == QLatin1String("1"); }
    void SetAutoRenewal(bool renew) { d->m_autoRenewal = QLatin1String(renew ? "1" : "0"); }
    bool CanGlobalAppeal() const { return d->m_canGlobalAppeal; }
    QString GetSnapId() const { return d->m_snapId; }
    void SetSnapId(QString id) { d->m_snapId = id; }
    int GetOpenTime() const { return d->m_openTime; }
    void SetOpenTime(int time) { d->m_openTime = time; }
    void GetLabels(QList<LabelInfo> *out) const { *out = d->m_labels; }
    void SetLabels(QList<LabelInfo> labels) { d->m_labels = labels; }
    // The hash of the picture that serves as a folder's cover.
    QString GetFco() const { return d->m_fco; }
    void SetFco(QString hash) { d->m_fco = hash; }
    // Review state: 0 normal, 1 violating content, 2 under review.
    int GetIc() const { return d->m_ic; }
    void SetIc(int state) { d->m_ic = state; }
    QString GetFailInfo() const { return d->m_failInfo; }
    void SetFailInfo(QString text) { d->m_failInfo = text; }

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
    QString GetOpenTimeText() const { return FormatTimeText(d->m_openTime); }
    QString GetCreateTimeText() const { return FormatTimeText(d->m_createTime); }
    QString GetShareExpireText() const;

protected:
    CNode(const CNode &) = default;
    CNode &operator=(const CNode &) = default;

private:
    // The fields live in one implicitly shared block: a copy of a node, and so
    // a copy of a folder of many thousand entries, costs one reference each,
    // and a node copies its fields only when one of them changes.
    struct Fields : QSharedData
    {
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
    QSharedDataPointer<Fields> d;
};

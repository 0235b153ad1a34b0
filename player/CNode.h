#pragma once

#include <QObject>
#include <QString>

namespace player {

// One cloud item as the player knows it: a file (kind 1) or a folder (kind 0).
class CNode : public QObject
{
    Q_OBJECT
public:
    CNode();
    ~CNode() override;

    QString GetId() const { return m_id; }
    void SetId(const QString &id) { m_id = id; }
    QString GetName() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    QString GetPickCode() const { return m_pickCode; }
    void SetPickCode(const QString &pickCode) { m_pickCode = pickCode; }
    QString GetParentId() const { return m_parentId; }
    void SetParentId(const QString &parentId) { m_parentId = parentId; }
    // Bytes; the photo viewer chooses thumbnail or full size by it.
    qint64 GetSize() const { return m_size; }
    void SetSize(qint64 size) { m_size = size; }
    bool IsVideo() const { return m_video; }
    bool IsAudio() const { return m_audio; }

    // The play data and the time (seconds since 1970) it first arrived; 0 when there is none.
    QString GetPlayData(qint64 *storedAt = nullptr) const;
    // An empty text clears the data; the same text again keeps its first arrival time.
    void SetPlayData(const QString &data);

    void CopyFrom(const CNode &other);

private:
    QString m_id;
    QString m_name;
    int m_type = 0;
    QString m_pickCode;
    QString m_parentId;
    qint64 m_size = 0;
    bool m_video = false;
    bool m_audio = false;
    QString m_playData;
    qint64 m_playDataTime = 0;
};

} // namespace player

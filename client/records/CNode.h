#pragma once

#include <QString>

// One cloud item, a file or a folder. Copies are deep: a node owns its data.
class CNode
{
public:
    // What the properties dialog shows.
    struct PropertyInfo
    {
        QString sizeText;
        int folderCount = 0;
        int itemCount = 0;
        int lastOpened = 0;
        int time = 0;
        int playLength = 0;
    };

    CNode();
    virtual ~CNode();
    virtual CNode *Clone() const = 0;

    QString GetId() const { return m_id; }
    QString GetParentId() const { return m_parentId; }
    QString GetPickCode() const { return m_pickCode; }
    QString GetName() const { return m_name; }
    QString GetTypeText() const { return m_typeText; }
    QString GetSizeText() const { return m_sizeText; }
    QString GetUpdateTime() const { return m_updateTime; }
    qint64 GetSize() const { return m_size; }
    int GetType() const { return m_type; }
    PropertyInfo GetPropertyInfo() const { return m_properties; }
    int GetPage() const { return m_page; }
    int GetPrivate() const { return m_private; }
    bool IsLocal() const { return m_local; }

    void SetId(QString id) { m_id = id; }
    void SetParentId(QString id) { m_parentId = id; }
    void SetPickCode(QString pickCode) { m_pickCode = pickCode; }
    void SetPage(int page) { m_page = page; }
    void SetPrivate(int flag) { m_private = flag; }
    void SetLocal(bool local) { m_local = local; }
    void SetType(int type) { m_type = type; }
    void SetName(QString name);
    void SetSize(qint64 size);
    void SetUpdateTime(QString secondsSinceEpoch) { m_updateTime = secondsSinceEpoch; }
    void SetPropertyInfo(
        QString sizeText, int folderCount, int itemCount, int lastOpened, int time, int playLength);

protected:
    CNode(const CNode &) = default;
    CNode &operator=(const CNode &) = default;

private:
    QString m_id;
    QString m_parentId;
    QString m_pickCode;
    QString m_name;
    QString m_typeText;
    QString m_sizeText;
    QString m_updateTime;
    qint64 m_size = 0;
    int m_type = 0;
    int m_page = 0;
    int m_private = 0;
    bool m_local = false;
    PropertyInfo m_properties;
};

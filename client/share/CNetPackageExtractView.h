#pragma once

#include "client/api/ExtractRequests.h"
#include "client/records/CDirNode.h"
#include "client/widgets/CListView.h"

// The contents of an archive of the drive that the service unpacked for
// preview: one folder inside the archive at a time, fetched from the
// service in batches, with a breadcrumb path; the user ticks what to extract.
// Entries are named by their names: an archive has no other identifiers.
class CNetPackageExtractView : public CListView
{
    Q_OBJECT
public:
    static const int kBatchSize = 999;

    CNetPackageExtractView(QWidget *parent, int itemWidth, int itemHeight);

    void OpenArchive(QString pickCode);
    void SetNavPositon(QString name, QString paths);
    void GetSelection(QString *folderPath, QStringList *files, QStringList *folders) const;
    const CDirNode::Path &GetPath() const { return m_node.GetPath(); }
    const CDirNode &GetNode() const { return m_node; }
    bool HasMore() const { return m_hasFile; }
    QString GetNextMarker() const { return m_nextMarker; }

    // The request's query: every text but the pick code percent-encoded.
    static QString ExtractInfoQuery(QString pickCode, QString marker, QString name, QString paths);
    // True with the batch added to node; false with the error text.
    static bool ParseGetExtractInfoResp(
        const QByteArray &reply, CDirNode *node, QString *marker, bool *hasFile, QString *error);

    void CreateItem() override;
    void FillItems() override;
    void OnScrollTo(int value) override;
    void OpenSelected() override;
    void OpenItem(QString id) override;
    void OnViewModeChanged() override;

signals:
    void notifyMessage(QString msg, int type);
    void updatePath();

public slots:
    void OnPathClicked(QString id);

private:
    bool FillData(QString *error);
    bool GetExtractInfo(QString *error);
    static bool TakeListing(const ExtractRequests::ListingReply &listing,
                            QString *marker,
                            bool *hasFile,
                            QString *error);

    QString m_name;
    QString m_paths;
    CDirNode m_node;
    QString m_nextMarker;
    bool m_hasFile = false;
    QString m_pickCode;
};

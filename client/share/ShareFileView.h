#pragma once

#include "client/records/CDirNode.h"
#include "client/widgets/CListView.h"

#include <QJsonObject>

// The content of a share in the received-share dialog: one folder of the
// share at a time, with the file browser's rows, paged from the service while
// the user scrolls. Each folder opened (and each reload) starts with all its
// entries selected. It asks the service itself, on the GUI thread.
class ShareFileView : public CListView
{
    Q_OBJECT
public:
    static const int kPageSize = 100;

    ShareFileView(QWidget *parent, int itemWidth, int itemHeight);

    void SetShare(QString share_code, QString receive_code);
    void SetNavPosition(QString cid, int page, bool force);
    CNode *GetChild(QString id) const;
    // The report page's text of the selected files; empty when no file is selected.
    QString GetSelectedFilesJson() const;
    // One page of a share folder as the service sends it; false when refused.
    static bool
    ParseSharePage(const QByteArray &reply, const QString &cid, int page, CDirNode *loaded);

    QString GetCid() const { return cid; }
    int GetPage() const { return page; }
    const CDirNode &GetFolder() const { return folder; }

    void CreateItem() override;
    void FillItems() override;
    void OnScrollTo(int value) override;
    void OpenItem(QString id) override;

signals:
    void notifyMessage(QString msg, int type);
    void dirOpened(QString id, QString name);

private:
    bool FillData();
    bool GetShareFileList(CDirNode *loaded);
    static void ParseShareFileItem(const QJsonObject &item, int page, CDirNode *loaded);

    QString cid;
    int page = -1;
    bool force = false;
    CDirNode folder;
    QString share_code;
    QString receive_code;
};

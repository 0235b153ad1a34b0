/*
 * Turns the page's requests into lines of text in one list, in the order they arrive, so a test
 * can compare them as plain strings. None of the requests is carried out.
 */
#pragma once

#include "common/CompanionRecords.h"
#include "testing/support/CompanionSenderStandIn.h"
#include "testing/support/PageNavigatorStandIn.h"
#include "testing/support/WindowNoticesStandIn.h"

#include <QMainWindow>
#include <QStringList>

// Stands for the main window: records what the page asks of it.
class RecordingWindow : public QMainWindow,
                        public PageNavigatorStandIn,
                        public WindowNoticesStandIn,
                        public CompanionSenderStandIn
{
    Q_OBJECT
public:
    QStringList calls;
    // What NewLinkTask answers; the call is recorded either way.
    bool linkTaskAdded = true;

    void ShowNotifyMessage(QString msg, int type) override
    {
        calls.append(QStringLiteral("notify %1 %2").arg(type).arg(msg));
    }
    void ActivateShortcut(int id, QVariant value) override
    {
        // Id and value are joined without a space: id 3 with value "7" gives "shortcut 37".
        calls.append(QStringLiteral("shortcut %1%2").arg(id).arg(value.toString()));
    }
    void SendUploadSuccess(QString sid) override { calls.append("subtitle " + sid); }
    void SendToDocViewer(QByteArray record) override
    {
        DocViewerInfo doc;
        // A record that fails to decode adds no entry.
        if (DocViewerInfo::Decode(record, &doc))
            calls.append(
                QStringLiteral("document %1 %2 %3").arg(doc.fileId, doc.fileName, doc.pickCode));
    }
    bool NewLinkTask() override
    {
        calls.append(QStringLiteral("link task"));
        return linkTaskAdded;
    }
    void ShowRecyclePage() override { calls.append(QStringLiteral("recycle")); }
};

#pragma once

#include "client/records/FileListRequest.h"
#include "common/widgets/CBaseDialog.h"

#include <QStringList>

class FolderPickerPage;

// The modal picker of a cloud folder (the target of a copy, move, extraction
// or save) or, in local mode, of local files and folders to upload. It embeds
// a folder browser; the folder chosen last is remembered and shown first the next
// time. The browser's current page request is shared with the page while the
// dialog lives and given back when it goes.
class CNetPathDlg : public CBaseDialog
{
    Q_OBJECT
public:
    CNetPathDlg(QWidget *parent, bool local, QStringList list);
    ~CNetPathDlg() override;

    // The chosen folder ids, or local paths in local mode; empty when nothing
    // was chosen (Return accepts even then, outside local mode).
    QStringList GetSelectedPath() const { return m_selected; }
    FolderPickerPage *GetPage() const { return m_page; }

public slots:
    // The confirm action: a selected row, else the folder shown (for a search
    // page the folder searched in); accepts when something was chosen. Return
    // in local mode confirms ticked rows only.
    void OnBtnClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    FileListRequest m_outerRequest;
    FolderPickerPage *m_page = nullptr;
    bool m_local;
    QStringList m_selected;
};

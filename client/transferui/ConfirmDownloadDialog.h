#pragma once

#include "common/widgets/CBaseDialog.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog "新建下载任务": the name to download under and the local
// folder to save into. It refuses, by the button and by Return alike, a
// folder it cannot write and a blank name.
class ConfirmDownloadDialog : public CBaseDialog
{
    Q_OBJECT
public:
    // (dialog, title, start folder) → the chosen folders, empty when cancelled.
    using FolderPicker = std::function<QStringList(QWidget *, QString, QString)>;

    ConfirmDownloadDialog(QWidget *parent, QString name, QString path, bool nameEditable);

    // The trimmed name when it could be edited, else empty: the items keep their names.
    QString GetFileName() const;
    // The folder, ending in "/".
    QString GetDownloadPath() const;

    void OnReturnPressed() override;

    // Stands in for the system folder picker; an empty function restores it.
    static void SetFolderPickerForTest(FolderPicker picker);

public slots:
    void on_btnDownload_clicked();
    void on_btnSelectPath_clicked();

private:
    void BuildForm();
    void UpdatePathState();
    void UpdateButton();

    QLineEdit *m_editName = nullptr;
    QLineEdit *m_editPath = nullptr;
    QPushButton *m_download = nullptr;
    QPushButton *m_selectPath = nullptr;
    QLabel *m_error = nullptr;
    bool m_nameEditable = false;
    bool m_writable = false;
};

#pragma once

#include "client/browser/FolderBrowser.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class CFileView;
class CLabelButton;
class FolderSource;
class QLabel;

// The page inside the pickers: the cloud folder picker, the subtitle picker
// (a cloud picker given file extensions) and the local upload picker. It
// holds a folder browser over its folder source and shows a caption, a close
// button and the confirm button around it; the picker window connects the
// confirm button.
class FolderPickerPage : public QWidget
{
    Q_OBJECT
public:
    // foldersOnly: the picker shows folders, and the files the extensions
    // pass (a target folder or a subtitle is chosen); else every entry.
    FolderPickerPage(QWidget *parent,
                     std::unique_ptr<FolderSource> source,
                     bool foldersOnly,
                     QStringList extensions);
    ~FolderPickerPage() override;

    FolderBrowser *GetBrowser() const { return m_browser; }
    CFileView *GetCurrentView() const;
    CLabelButton *GetCloseButton() const { return m_closeButton; }
    CLabelButton *GetOkButton() const { return m_okButton; }
    void SetCaption(const QString &text);
    void UpdateLayout();

private:
    void OnCloseClicked();
    void OnPositionReset();

    std::unique_ptr<FolderSource> m_source;
    QStringList m_extensions;
    FolderBrowser *m_browser = nullptr;
    CLabelButton *m_closeButton = nullptr;
    QLabel *m_caption = nullptr;
    CLabelButton *m_okButton = nullptr;
};

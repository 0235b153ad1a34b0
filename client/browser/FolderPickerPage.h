#pragma once

#include "client/browser/FolderBrowser.h"

class QLabel;

// The folder browser inside the pickers: the cloud folder picker, the
// subtitle picker (a cloud picker given file extensions) and, in local mode,
// the local upload picker. Around the browser it shows a caption, a close
// button and the confirm button, which the picker window connects.
class FolderPickerPage : public FolderBrowser
{
    Q_OBJECT
public:
    FolderPickerPage(QWidget *parent, bool localMode, QStringList extensions);

    CLabelButton *GetCloseButton() const { return m_closeButton; }
    CLabelButton *GetOkButton() const { return m_okButton; }

protected:
    QRect PageGeometry(const QSize &host) const override;
    QRect ListArea() const override;
    QRect TopRowGeometry() const override;
    void LayoutOwnControls() override;
    bool OnOwnerButton(QObject *button) override;
    void OnPositionReset() override;
    // Room for the confirm button beside the path bar.
    int OwnerNavigatorWidth() const override { return 80; }

private:
    CLabelButton *m_closeButton = nullptr;
    QLabel *m_caption = nullptr;
    CLabelButton *m_okButton = nullptr;
};

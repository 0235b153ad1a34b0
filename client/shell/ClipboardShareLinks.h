#pragma once

#include <QObject>

#include <functional>

class TransferUI;
class QWidget;

// A share link copied while the program was in the background: the clipboard
// is watched only then and checked once on the way back; a link found there
// opens on the transfer page, announced in a box over the window.
class ClipboardShareLinks : public QObject
{
    Q_OBJECT
public:
    // transfers: the window's transfer page, or null while there is none.
    ClipboardShareLinks(QWidget *window, std::function<TransferUI *()> transfers);

    void OnApplicationActive(Qt::ApplicationState state);
    // The share-link check of the clipboard.
    void HandleClipboard();

private:
    void OnClipDataChanged();

    QWidget *m_window;
    std::function<TransferUI *()> m_transfers;
    // The clipboard changed while the program was in the background.
    bool m_changed = false;
};

// The picture list and the display of the current picture.
#include "CControlPanel.h"
#include "CFileThumbThread.h"
#include "CImageView.h"
#include "MainWindow.h"
#include "PhotoDataCenter.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/WidgetHooks.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace photo {

namespace {
constexpr int kLoadingPollMs = 100;
// Longest side, in pixels, at which ShowImage decodes a still picture; a larger one is scaled down
// to it.
constexpr int kMaxDecodeSide = 8192;
const QString kLoadingMovie = QStringLiteral(":img/loading.gif");
const QString kRefusedPicture = QStringLiteral("weigui@3x");
} // namespace

// A running fetcher is stopped and parked in m_retired, not deleted here, before the new one takes
// its place. The new one gets its first picture through SetCurrent before StartFetch.
void MainWindow::StartFetcher(const QString &id,
                              const QString &name,
                              const QString &sha1,
                              const QString &pickCode,
                              qint64 size,
                              const QString &folderId)
{
    if (m_fetcher) {
        m_fetcher->Stop();
        m_retired.append(m_fetcher);
    }
    m_fetcher = new CFileThumbThread(this);
    m_folderId = folderId;
    m_fetcher->SetCurrent(id, name, sha1, pickCode, size, true);
    m_fetcher->StartFetch(folderId);
}

// The index is stored even when it lies outside the list; the picture, mode and fetcher then stay
// as they were.
void MainWindow::SetCurrentIndex(int index)
{
    m_curIndex = index;
    if (!IsValidIndex(index))
        return;
    // The mode is taken afresh from each entry, so an earlier OnViewOrigin does not carry over. An
    // 800000-byte picture has fullSize set and is looked up in m_originDir; a 3 MB one starts in
    // m_thumbDir.
    m_mode = m_picList.at(index).fullSize ? 1 : 0;
    if (m_fetcher) {
        m_fetcher->SetMode(m_mode);
        m_fetcher->SetViewPoisition(index);
    }
    ShowCurrent();
}

void MainWindow::KillLoadingTimer()
{
    if (m_loadingTimer) {
        killTimer(m_loadingTimer);
        m_loadingTimer = 0;
    }
}

// Stopping the old timer first keeps at most one loading timer alive. A cache hit leaves none
// running; a miss shows the animation and starts a new one.
void MainWindow::ShowCurrent()
{
    KillLoadingTimer();
    if (ShowCurrentFromCache()) {
        m_panel->SetPictureReady(m_mode);
        return;
    }
    if (IsValidIndex(m_curIndex))
        SetTitle(m_picList.at(m_curIndex).name);
    m_imageView->SetMovie(kLoadingMovie, true);
    m_panel->SetLoading();
    emit playMovie();
    m_loadingTimer = startTimer(kLoadingPollMs);
}

bool MainWindow::ShowCurrentFromCache()
{
    if (!IsValidIndex(m_curIndex))
        return false;
    const PIC_ITEM &item = m_picList.at(m_curIndex);
    const QString path = (m_mode == 1 ? m_originDir : m_thumbDir) + item.id;
    // Without a cache folder both directories are empty, and the path would be the bare id,
    // resolved against the working directory.
    if (m_thumbDir.isEmpty() || !QFileInfo::exists(path))
        return false;
    ShowImage(path, item.name);
    ShowEntryMessage(m_curIndex);
    return true;
}

// The index must be valid, as at() does not check it in release builds. An entry without a message
// hides the toast the previous picture may have left.
void MainWindow::ShowEntryMessage(int index)
{
    const PIC_ITEM &item = m_picList.at(index);
    if (item.msg.isEmpty()) {
        m_tip->hide();
        return;
    }
    ShowTip(item.msg, CTipWindow::Error);
}

void MainWindow::ShowImage(const QString &path, const QString &name)
{
    bool larger = false;
    if (name.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive)) {
        larger = m_imageView->SetMovie(path, false);
        emit playMovie();
    } else {
        QPixmap picture;
        const QFileInfo info(path);
        // A file of zero length gets the placeholder picture, while a missing file leaves the
        // pixmap null.
        if (info.exists() && info.size() > 0) {
            QImageReader reader(path);
            const QSize size = reader.size();
            // The scaled size is set before read(), so the full-size image is never handed back:
            // 16000 x 4000 becomes 8192 x 2048. If the format cannot tell its size, both sides are
            // -1 and the picture is read unscaled.
            if (size.width() > kMaxDecodeSide || size.height() > kMaxDecodeSide)
                reader.setScaledSize(
                    size.scaled(kMaxDecodeSide, kMaxDecodeSide, Qt::KeepAspectRatio));
            picture = QPixmap::fromImage(reader.read());
        } else if (info.exists()) {
            picture = WidgetHooks::Image(kRefusedPicture);
        }
        larger = m_imageView->SetPixmap(picture);
    }
    SetTitle(name);
    m_imageView->SetAdjustWnd(larger);
    m_panel->ShowAdjustWndButton(!larger);
}

// The same animation as in ShowCurrent, but without a timer or a title; StartList uses it while
// the new list is still empty.
void MainWindow::ShowLoading()
{
    m_imageView->SetMovie(kLoadingMovie, true);
    m_panel->SetLoading();
    emit playMovie();
}

// m_listLock is held to the end and is not recursive, so nothing called from here may lock it
// again. An empty imgPath leaves the picture alone, but the panel still becomes ready.
void MainWindow::OnSetImage(QString imgPath, QString name, int mode)
{
    QMutexLocker lock(&m_listLock);
    m_mode = mode;
    if (!imgPath.isEmpty())
        ShowImage((mode == 1 ? m_originDir : m_thumbDir) + imgPath, name);
    for (int i = 0; i < m_picList.size(); ++i) {
        if (m_picList.at(i).id != imgPath)
            continue;
        m_curIndex = i;
        if (m_fetcher)
            m_fetcher->SetViewPoisition(i);
        ShowEntryMessage(i);
        break;
    }
    m_panel->SetPictureReady(mode);
    // An id that is not in the list leaves m_curIndex unchanged, so the buttons then depend on
    // whether an earlier entry is current.
    m_panel->SetFileButtonsEnabled(m_curIndex >= 0);
}

// Moves the position without drawing anything. In a list of five, index 5 disables the file
// buttons and keeps the old position.
void MainWindow::OnSetIndex(int index)
{
    QMutexLocker lock(&m_listLock);
    if (index == m_curIndex)
        return;
    if (IsValidIndex(index)) {
        m_panel->SetFileButtonsEnabled(true);
        m_curIndex = index;
        if (m_fetcher)
            m_fetcher->SetViewPoisition(index);
    } else {
        m_panel->SetFileButtonsEnabled(false);
    }
}

// The refusal is only stored here; ShowEntryMessage brings it up when the entry is displayed.
void MainWindow::OnForbiddenImage(QString imgPath, int msgCode, QString msg)
{
    QMutexLocker lock(&m_listLock);
    for (PIC_ITEM &item : m_picList) {
        if (item.id == imgPath) {
            item.msg = msg;
            item.msgCode = msgCode;
            return;
        }
    }
}

void MainWindow::OnViewOrigin()
{
    QMutexLocker lock(&m_listLock);
    // Set before ShowCurrent, which picks the folder by mode and falls back to the loading
    // animation if the original is not cached yet.
    m_mode = 1;
    if (m_fetcher)
        m_fetcher->SetMode(1);
    ShowCurrent();
}

void MainWindow::ClearCache()
{
    if (PhotoDataCenter::GetInstance()->GetLoginInfo().userId.isEmpty())
        return;
    const QString root = PhotoDataCenter::GetInstance()->GetCachePath();
    // An empty path would make QDir mean the working directory, and that would be deleted.
    // GetCachePath creates the folder anew the next time it is called.
    if (!root.isEmpty())
        QDir(root).removeRecursively();
}

} // namespace photo

#pragma once

#include <QList>
#include <QMainWindow>
#include <QMutex>
#include <QString>

class CTipWindow;
class Communication;
class QLabel;
class WindowStyle;
struct PhotoListInfo;

namespace photo {

class CControlPanel;
class CFileThumbThread;
class CImageView;
class CLabelButton;

// One picture of the open folder, at the same index as in the hub's list.
struct PIC_ITEM
{
    QString id;
    QString name;
    // The refusal message the fetcher reported; shown red with the picture.
    QString msg;
    int msgCode = 0;
    // At most 1 MiB: shown full size from the start.
    bool fullSize = false;
};

// The photo viewer's frameless black window: the picture, the floating panel,
// the title strip with its three buttons and the toast. It takes the main
// client's picture lists on its local channel, shows the current picture from
// the cache (or a loading animation until the fetcher has it), and answers
// with read-completed, download, remove and open-address replies.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void ShowTip(const QString &text, int kind);
    void ToggleMaximized();
    void LayoutChildren();
    void SetTitle(const QString &text);
    void OpenAppealPage(const QString &url);

    // Read by tests and the gallery.
    CImageView *ImageView() const { return m_imageView; }
    CControlPanel *Panel() const { return m_panel; }
    CTipWindow *Tip() const { return m_tip; }
    QLabel *TitleLabel() const { return m_title; }
    CLabelButton *MaximizeButton() const { return m_max; }
    int CurrentIndex() const { return m_curIndex; }
    int Mode() const { return m_mode; }
    QList<PIC_ITEM> PictureList() const { return m_picList; }
    QString ThumbDir() const { return m_thumbDir; }
    QString OriginDir() const { return m_originDir; }
    CFileThumbThread *Fetcher() const { return m_fetcher; }
    // The window's size on a screen with this available area.
    static QSize InitialSize(const QSize &available);
    // Runs the main-client check at once, as its timer would.
    void CheckMainClientForTest() { WatchMainClient(); }

signals:
    void playMovie();
    void shortcut(Qt::KeyboardModifiers modifiers, int key);

public slots:
    void OnScale(bool larger);
    void OnAdjustWnd(bool adjust);
    void OnRotate(bool right);
    void OnTurnPage(bool next);
    void OnRemove();
    void OnDownLoad();
    void OnViewOrigin();
    void OnExit();
    void OnSetImage(QString imgPath, QString name, int mode);
    void OnSetIndex(int index);
    void OnForbiddenImage(QString imgPath, int msgCode, QString msg);
    void onReadyRead(QByteArray ba);
    void onConnected() {}
    void onDisconnected() {}
    void OnBtnClick();
    void OnShortcut(Qt::KeyboardModifiers modifiers, int key);

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildForm();
    void SetWindowGeometry();
    void SetMaximizeImages();
    void WatchMainClient();
    void PurgeRetired();
    void Reply(int command, const QString &textA, const QString &textB);
    // Records.
    void HandleRecord(const PhotoListInfo &record);
    void StartList(const PhotoListInfo &record);
    // List and display.
    void StartFetcher(const QString &id,
                      const QString &name,
                      const QString &sha1,
                      const QString &pickCode,
                      qint64 size,
                      const QString &folderId);
    void SetCurrentIndex(int index);
    void ShowCurrent();
    bool ShowCurrentFromCache();
    void ShowImage(const QString &path, const QString &name);
    void ShowLoading();
    void ShowEntryMessage(int index);
    void ClearCache();
    void KillLoadingTimer();
    bool IsValidIndex(int index) const { return index >= 0 && index < m_picList.size(); }

    QLabel *m_title = nullptr;
    CLabelButton *m_min = nullptr;
    CLabelButton *m_close = nullptr;
    CLabelButton *m_max = nullptr;
    CImageView *m_imageView = nullptr;
    WindowStyle *m_style = nullptr;
    CControlPanel *m_panel = nullptr;
    CTipWindow *m_tip = nullptr;
    Communication *m_server = nullptr;

    QList<PIC_ITEM> m_picList;
    QMutex m_listLock;
    int m_curIndex = -1;
    int m_mode = 0;
    QString m_thumbDir;
    QString m_originDir;
    QString m_folderId;
    int m_loadingTimer = 0;
    CFileThumbThread *m_fetcher = nullptr;
    QList<CFileThumbThread *> m_retired;
    int m_purgeTimer = 0;
    int m_watchTimer = 0;
};

} // namespace photo

/*
 * Builds and runs the player's title bar: child widgets placed by hand in Layout, a main menu made
 * anew for each opening, and a pop-up of recently watched entries. Button clicks meet in
 * OnBtnClick, which acts on the parent window, while menu choices leave as numbers through
 * menuCommand. A history request runs on a worker thread, returns to the GUI thread through the
 * finished signal and ends in LoadHistoryFinish, which takes over the nodes. m_entries must
 * outlive their display in the pop-up, which fixes the order in which lists are swapped and
 * destroyed.
 */
#include "CTopBar.h"

#include "CHistoryListWidget.h"
#include "CLabelButton.h"
#include "CMenuWidget.h"
#include "CTextLabel.h"
#include "PlayerWindow.h"
#include "common/widgets/StyledBackground.h"
#include "common/widgets/WidgetHooks.h"
#include "player/CFileNode.h"
#include "player/CRequestHttps.h"
#include "player/DataCenter.h"
#include "player/Requester.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QWidgetAction>

#include <memory>
#include <utility>

namespace player {

namespace {
// Owns the fetched nodes until they are handed on. The worker and the finished handler share it,
// so the nodes are freed even if the bar goes away first.
struct HistoryResult
{
    ~HistoryResult() { qDeleteAll(list); }
    QList<CNode *> list;
};

struct MenuEntry
{
    const char *text;
    const char *shortcut;
    int command;
};

// The rows in display order. A "SEP" text makes a thin line, and the last number is what
// menuCommand carries, so renumbering an entry changes what its receiver is asked to do.
const MenuEntry kMenu[] = {
    {"打开Vyn文件", "O", 0},  {"打开本地文件", "L", 1}, {"退出", "Q", 2},
    {"SEP", "", -1},          {"上一集", "Ctrl+↑", 3},  {"下一集", "Ctrl+↓", 4},
    {"SEP", "", -1},          {"快进10秒", "→", 5},     {"快退10秒", "←", 6},
    {"快进3分", "Ctrl+→", 7}, {"快退3分", "Ctrl+←", 8}, {"SEP", "", -1},
    {"正常速度", "N", 9},     {"速度+", "A", 10},       {"速度-", "S", 11},
    {"SEP", "", -1},          {"音量+", "Alt+↑", 12},   {"音量-", "Alt+↓", 13},
    {"静音", "M", 14},        {"SEP", "", -1},          {"播放/暂停", "空格", 15},
    {"SEP", "", -1},          {"选集", "F6", 16},       {"最近观看", "H", 17},
    {"全屏", "F11", 18},      {"退出全屏", "ESC", 19},
};

QLabel *Icon(QWidget *parent, const QString &name)
{
    auto *icon = new QLabel(parent);
    icon->setScaledContents(true);
    icon->setPixmap(WidgetHooks::Image(name));
    return icon;
}
} // namespace

CTopBar::CTopBar(QWidget *parent)
    : QWidget(parent)
{
    // A queued delivery of onLoadHistoryFinish needs the list type registered.
    qRegisterMetaType<QList<player::CNode *>>();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("CTopBar"));
    resize(950, 57);
    setStyleSheet(QStringLiteral("background-color: #000000;"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setStyleSheet(QStringLiteral("color:#ffffff;"));
    m_homeIcon = Icon(this, QStringLiteral("home"));
    m_recentIcon = Icon(this, QStringLiteral("recently@3x"));
    setGeometry(0, 0, parent ? parent->width() : width(), 56);
    m_menuButton = new CLabelButton(this);
    m_menuButton->SetText(QStringLiteral("主菜单"));
    m_menuButton->SetColors(QColor(0, 0, 0, 255),
                            QColor(39, 119, 248, 255),
                            QColor(39, 119, 248, 255),
                            Qt::white,
                            Qt::white);
    m_close = new CLabelButton(this);
    m_close->SetBackgroundImages(QStringLiteral("wihte_guanbi_normal"),
                                 QStringLiteral("wihte_guanbi_hover"),
                                 QStringLiteral("wihte_guanbi_press"));
    m_maximize = new CLabelButton(this);
    SetMaximizeImages(QStringLiteral("zuidahua"));
    m_minimize = new CLabelButton(this);
    m_minimize->SetBackgroundImages(QStringLiteral("wihte_zuixiaohua_normal"),
                                    QStringLiteral("wihte_zuixiaohua_hover"),
                                    QStringLiteral("wihte_zuixiaohua_press"));
    m_home = new CTextLabel(this);
    m_home->setText(QStringLiteral("打开主界面"));
    m_recent = new CTextLabel(this);
    m_recent->setText(QStringLiteral("最近观看"));
    // The four buttons share one slot, which tells them apart by sender().
    for (CLabelButton *button : {m_menuButton, m_close, m_maximize, m_minimize})
        connect(button, &CLabelButton::clicked, this, &CTopBar::OnBtnClick);
    connect(m_home, &CTextLabel::clicked, this, &CTopBar::OnHomeBtnClick);
    connect(m_recent, &CTextLabel::clicked, this, &CTopBar::OnRecentBtnClick);
    connect(this, &CTopBar::onLoadHistoryFinish, this, &CTopBar::LoadHistoryFinish);
    // Layout does nothing before this point, because a resize during construction would find child
    // pointers still null.
    m_laidOut = true;
    Layout();
}

CTopBar::~CTopBar()
{
    // A fetch may sit in a network read: its exchange is ended, so the wait
    // is short, and nothing of it runs on after the bar.
    for (QThread *fetch : qAsConst(m_fetchThreads)) {
        // The order matters: end the exchange, wait for the thread, lift the block, and only then
        // delete, since a running QThread must not be destroyed.
        CRequestHttps::QuitThread(fetch);
        fetch->wait();
        CRequestHttps::AllowThread(fetch);
        delete fetch;
    }
    // The pop-up goes before the nodes it shows. Left to the parent's cleanup, it would be
    // destroyed after them.
    delete m_history;
    qDeleteAll(m_entries);
}

void CTopBar::SetMaximizeImages(const QString &name)
{
    // The name picks a set of three pictures: "zuidahua" gives wihte_zuidahua_normal,
    // wihte_zuidahua_hover and wihte_zuidahua_press.
    m_maximize->SetBackgroundImages(QStringLiteral("wihte_%1_normal").arg(name),
                                    QStringLiteral("wihte_%1_hover").arg(name),
                                    QStringLiteral("wihte_%1_press").arg(name));
}

void CTopBar::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass does not paint its style sheet background by itself.
    QPainter painter(this);
    PaintStyledBackground(this, painter);
}

void CTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CTopBar::Layout()
{
    if (!m_laidOut)
        return;
    // The right-hand items are measured from the right edge. At width 950 the title spans 100 to
    // 550, the recent icon starts at 596, the home link at 717 and the close button at 910.
    const int w = width();
    m_title->setGeometry(100, 19, w - 500, 22);
    m_menuButton->setGeometry(10, 19, 60, 22);
    m_home->setGeometry(w - 233, 14, 103, 32);
    m_homeIcon->setGeometry(w - 260, 22, 14, 14);
    m_recent->setGeometry(w - 330, 14, 70, 32);
    m_recentIcon->setGeometry(w - 354, 22, 14, 14);
    m_close->setGeometry(w - 40, 19, 22, 22);
    m_maximize->setGeometry(w - 70, 19, 22, 22);
    m_minimize->setGeometry(w - 100, 19, 22, 22);
    ElideTitle();
}

void CTopBar::SetTitle(const QString &text)
{
    m_titleText = text;
    ElideTitle();
}

void CTopBar::ElideTitle()
{
    // The full text stays in m_titleText, so a wider bar can show more of it again. The 500 must
    // match the title's width in Layout.
    m_title->setText(
        m_title->fontMetrics().elidedText(m_titleText, Qt::ElideMiddle, width() - 500));
}

void CTopBar::ClearTitle()
{
    m_title->clear();
}

void CTopBar::CloseMenu()
{
    // m_menu is set only for a menu opened by the button. Closing it ends exec() in OnBtnClick,
    // which then deletes it.
    if (m_menu)
        m_menu->close();
}

QMenu *CTopBar::CreateMainMenu()
{
    auto *menu = new QMenu(this);
    menu->setStyleSheet(QStringLiteral("background-color:#464646; margin:0px; padding:0px;"));
    const bool several = DataCenter::GetInstance()->GetPlayListCount() > 1;
    int height = 0;
    for (const MenuEntry &entry : kMenu) {
        const QString text = QString::fromUtf8(entry.text);
        auto *row = new CMenuWidget(menu, 1);
        // Heights are added up for the fixed menu size: 20 items of 24 and 6 separators of 1 give
        // 486.
        if (text == QLatin1String("SEP")) {
            row->SetSeparator(true, true);
            row->setFixedSize(200, 1);
        } else {
            row->SetItem(text, QString(), QString::fromUtf8(entry.shortcut));
            row->setFixedSize(200, 24);
        }
        height += row->height();
        // The action belongs to the menu and takes ownership of its row widget, so deleting the
        // menu frees them all.
        auto *action = new QWidgetAction(menu);
        action->setDefaultWidget(row);
        action->setData(entry.command);
        // Previous and next need more than one file in the play list. Both the action and its row
        // widget are disabled, as the row draws itself.
        if (entry.command == 3 || entry.command == 4) {
            action->setEnabled(several);
            row->setEnabled(several);
        }
        menu->addAction(action);
    }
    menu->setFixedSize(200, height);
    connect(menu, &QMenu::triggered, this, &CTopBar::onMenuTrig);
    return menu;
}

void CTopBar::OnBtnClick()
{
    QObject *source = sender();
    QWidget *window = parentWidget();
    if (source == m_menuButton) {
        QMenu *menu = CreateMainMenu();
        m_menu = menu;
        // exec() blocks in its own event loop until the menu closes. Deleting the menu afterwards
        // also resets the QPointer m_menu.
        menu->exec(m_menuButton->mapToGlobal(m_menuButton->rect().bottomLeft() + QPoint(0, 2)));
        delete menu;
    } else if (source == m_close && window) {
        window->close();
    } else if (source == m_maximize && window) {
        ToggleMaximized();
    } else if (source == m_minimize && window) {
        window->showMinimized();
    }
}

void CTopBar::ToggleMaximized()
{
    QWidget *window = parentWidget();
    // Full screen counts as maximized here, so one click leads from either state back to the
    // normal window. The caller has already checked that there is a parent window.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        window->setWindowState(Qt::WindowNoState);
        window->showNormal();
        if (PlayerWindow::Instance())
            PlayerWindow::Instance()->LayoutChildren(false);
        SetMaximizeImages(QStringLiteral("zuidahua"));
    } else {
        window->setWindowState(Qt::WindowMaximized);
        SetMaximizeImages(QStringLiteral("chuangkouhua"));
    }
}

void CTopBar::onMenuTrig(QAction *action)
{
    emit menuCommand(action->data().toInt());
}

void CTopBar::OnHomeBtnClick()
{
    if (PlayerWindow::Instance())
        PlayerWindow::Instance()->SendActivate();
}

void CTopBar::OnRecentBtnClick()
{
    // A click while the list is open closes it and starts no request.
    if (m_history && m_history->isVisible()) {
        m_history->close();
        m_history.clear();
        return;
    }
    // The request waits for the service, so it runs on a thread of its own;
    // the list comes back on the GUI thread and is freed when nobody takes it.
    auto result = std::make_shared<HistoryResult>();
    // The worker captures only the shared result and never touches the bar.
    QThread *fetch = QThread::create([result] {
        QList<CFileNode *> files;
        Requester::GetInstance()->GetPlayHistoryList(&files);
        result->list = QList<CNode *>(files.begin(), files.end());
    });
    m_fetchThreads.append(fetch);
    // With the bar as context, this runs on the bar's thread and is dropped if the bar is gone.
    // The thread leaves m_fetchThreads before deleteLater, so the destructor cannot meet a deleted
    // one.
    connect(fetch, &QThread::finished, this, [this, fetch, result] {
        m_fetchThreads.removeOne(fetch);
        fetch->deleteLater();
        ++m_fetches;
        // The exchange empties the shared list, so ~HistoryResult does not free nodes that the
        // slot now owns.
        if (!result->list.isEmpty())
            emit onLoadHistoryFinish(std::exchange(result->list, {}));
    });
    fetch->start();
}

void CTopBar::LoadHistoryFinish(QList<player::CNode *> list)
{
    // Two quick clicks can start two fetches. The later result is freed here, and the open pop-up
    // keeps its entries.
    if (m_history && m_history->isVisible()) {
        qDeleteAll(list);
        return;
    }
    if (!m_history) {
        m_history = new CHistoryListWidget(this);
        m_history->setAttribute(Qt::WA_TranslucentBackground);
        m_history->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        m_history->setStyleSheet(QStringLiteral("background-color:rgba(0, 0, 0, 230); "
                                                "margin:0px; padding:0px; border-radius:5px"));
    }
    // The pop-up receives the new nodes before the old ones are freed, so it is not left showing
    // deleted entries.
    m_history->SetHistory(list);
    qDeleteAll(m_entries);
    m_entries = list;
    // The pop-up is a window of its own, so its place under the link is given in screen
    // coordinates.
    m_history->setGeometry(
        QRect(m_recent->mapToGlobal(m_recent->rect().bottomLeft()), QSize(280, 328)));
    m_history->show();
}

} // namespace player

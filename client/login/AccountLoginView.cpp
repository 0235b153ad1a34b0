/*
 * Shows the remembered accounts as list rows with a delete button and keeps them in an INI file.
 * The constructor loads the file, fills the list and announces the chosen account through
 * UserSelected; presses on a row and deletions announce theirs the same way. m_records is the
 * working copy behind lookups and changes, and a row finds its record by the user id stored on its
 * item, not by position. Write replaces the file with at most one account, the one named as
 * current.
 */
#include "AccountLoginView.h"

#include "client/core/SettingManager.h"
#include "common/Logger.h"
#include "common/PrivateFile.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/MyMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSettings>

#include <algorithm>

namespace {
constexpr int kRowHeight = 30;

void AddSpacer(QHBoxLayout *layout)
{
    layout->addSpacerItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
}
} // namespace

AccountLoginView::AccountLoginView(QWidget *parent, int maxHeight)
    : QWidget(parent)
    , m_list(new QListWidget(this))
    , m_maxHeight(maxHeight)
{
    setMaximumHeight(maxHeight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("color:#6e6e6e;border:none;"));
    m_list->setStyleSheet(QStringLiteral(
        "QListWidget::item {background-color:transparent; border-bottom:1px solid #999999;}"));
    // itemPressed is raised for the row that is already current as well, so pressing it fills the
    // form again.
    connect(m_list, &QListWidget::itemPressed, this, &AccountLoginView::OnItemPressed);
    // Connected by name, so the parent can be any widget with such a slot, but renaming the slot
    // fails at run time and not in the build. It must come before Fill below, which sends the
    // first UserSelected.
    if (parent) {
        connect(this,
                SIGNAL(UserSelected(QString, QString)),
                parent,
                SLOT(OnUserSelected(QString, QString)));
    }
    Fill(Load());
}

// Returns the current account named by the file.
QString AccountLoginView::Load()
{
    QSettings file(SettingManager::GetInstance()->GetAccountFilePath(), QSettings::IniFormat);
    // A damaged count never reaches past the groups the file holds.
    const int count
        = qMin(file.value(QStringLiteral("user_num")).toInt(), file.childGroups().size());
    // Read outside the groups: inside "user0" the same key names that group's account.
    const QString current = file.value(QStringLiteral("user_id")).toString();
    for (int i = 0; i < count; ++i) {
        file.beginGroup(QStringLiteral("user%1").arg(i));
        m_records.append({file.value(QStringLiteral("user_id")).toString(),
                          file.value(QStringLiteral("password")).toString()});
        file.endGroup();
    }
    // Sorted before Fill adds the rows, so that row i shows m_records[i], which Fill relies on
    // when it selects by index.
    std::sort(m_records.begin(),
              m_records.end(),
              [](const AccountRecord &a, const AccountRecord &b) { return a.userId < b.userId; });
    return current;
}

void AccountLoginView::Fill(const QString &current)
{
    // Stays 0, the first account, when no record has the current id.
    int selected = 0;
    for (int i = 0; i < m_records.size(); ++i) {
        AddRow(m_records[i]);
        if (m_records[i].userId == current)
            selected = i;
    }
    FitHeight();
    if (m_records.isEmpty())
        return;
    m_list->setCurrentRow(selected);
    // setCurrentRow does not raise itemPressed, so the choice is announced by hand.
    emit UserSelected(m_records[selected].userId, m_records[selected].password);
}

void AccountLoginView::AddRow(const AccountRecord &record)
{
    auto *item = new QListWidgetItem(m_list);
    item->setSizeHint(QSize(kRowHeight, kRowHeight));
    item->setData(Qt::UserRole, record.userId);

    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    AddSpacer(layout);
    auto *name = new QLabel(record.userId);
    name->setFixedHeight(20);
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(name);
    AddSpacer(layout);
    auto *remove = new CLabelButton;
    remove->setFixedSize(14, 14);
    remove->setScaledContents(true);
    remove->SetBackgroundImages(QStringLiteral("Tips_delete_grey"),
                                QStringLiteral("Tips_delete_grey_hover"),
                                QStringLiteral("Tips_delete_grey_hover"));
    // OnDeleteClick reads the id back from the button, as a row number would go stale once an
    // earlier row is removed.
    remove->SetData(record.userId);
    layout->addWidget(remove, 0, Qt::AlignRight | Qt::AlignVCenter);
    AddSpacer(layout);
    connect(remove, &CLabelButton::clicked, this, &AccountLoginView::OnDeleteClick);
    // The list takes ownership of the parentless row here; the label and the button already belong
    // to the row through its layout.
    m_list->setItemWidget(item, row);
}

void AccountLoginView::FitHeight()
{
    // With a limit of 100, three rows give 90 and four give 100 instead of 120. An empty list
    // shrinks the view to 0.
    setFixedHeight(qMin(m_list->count() * kRowHeight, m_maxHeight));
}

// The file is written whole, so a cleared or removed account leaves nothing
// behind; it holds password digests and is readable by its owner only.
void AccountLoginView::Write(const QString &current)
{
    const QString path = SettingManager::GetInstance()->GetAccountFilePath();
    // Restricted before writing, so the replacement file inherits the mode.
    PrivateFile::Restrict(path);
    // An empty or unknown name gives -1, and the file then holds no account group.
    const int index = current.isEmpty() ? -1 : IndexOf(current);
    {
        // Destroyed at the end of this block, so that no write of its own can follow the Restrict
        // below.
        QSettings file(path, QSettings::IniFormat);
        file.clear();
        // Counts the groups really written: a count without its group would
        // load as an empty account.
        file.setValue(QStringLiteral("user_num"), index >= 0 ? 1 : 0);
        file.setValue(QStringLiteral("user_id"), current);
        if (index >= 0) {
            file.beginGroup(QStringLiteral("user0"));
            file.setValue(QStringLiteral("user_id"), m_records[index].userId);
            file.setValue(QStringLiteral("password"), m_records[index].password);
            file.endGroup();
        }
        file.sync();
    }
    // Repeated for a file that the block above has just created.
    PrivateFile::Restrict(path);
}

void AccountLoginView::Save(QString user_id, QString password)
{
    const int index = IndexOf(user_id);
    if (index < 0) {
        m_records.append({user_id, password});
    } else if (m_records[index].password != password) {
        m_records[index].password = password;
    } else {
        return;
    }
    Write(user_id);
}

bool AccountLoginView::CanSave(QString user_id)
{
    // A known account takes no new place, so it passes even when the list is full.
    if (IndexOf(user_id) >= 0)
        return true;
    if (m_records.size() >= MaxCount()) {
        Logger::GetInstance()->Write(LOG_INFO, "account save num more than %d", MaxCount());
        return false;
    }
    return true;
}

void AccountLoginView::ClearAll()
{
    if (m_records.isEmpty())
        return;
    m_list->clear();
    m_records.clear();
    Write(QString());
}

void AccountLoginView::Remove(QString user_id)
{
    const int index = IndexOf(user_id);
    if (index < 0)
        return;
    // The row is searched by id, apart from the index in m_records, so the two need not be in
    // step.
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(Qt::UserRole).toString() == user_id) {
            // The row's widget goes later: its delete button may be the sender.
            delete m_list->takeItem(row);
            // The rows behind it have moved up by one, so the loop must not go on counting.
            break;
        }
    }
    FitHeight();
    m_records.removeAt(index);
    Write(QString());
}

int AccountLoginView::IndexOf(QString user_id) const
{
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records[i].userId == user_id)
            return i;
    }
    return -1;
}

void AccountLoginView::LayoutList()
{
    m_list->setGeometry(1, 1, width() - 2, height() - 2);
}

void AccountLoginView::OnDeleteClick()
{
    const auto *button = qobject_cast<CLabelButton *>(sender());
    if (!button)
        return;
    // A copy, as the button goes away with its row in Remove.
    const QString userId = button->GetData().toString();
    MyMessageBox box(
        this, QStringLiteral("警告"), QStringLiteral("确认删除用户(%1)的用户信息吗?").arg(userId));
    if (box.exec() != QDialog::Accepted)
        return;
    Remove(userId);
    if (m_records.isEmpty()) {
        // Two empty strings tell the form to clear its fields.
        emit UserSelected(QString(), QString());
        return;
    }
    m_list->setCurrentRow(0);
    emit UserSelected(m_records[0].userId, m_records[0].password);
}

void AccountLoginView::OnItemPressed(QListWidgetItem *item)
{
    const int index = IndexOf(item->data(Qt::UserRole).toString());
    if (index >= 0)
        emit UserSelected(m_records[index].userId, m_records[index].password);
}

// The list is placed by hand and not by a layout, so it has to follow each change of size here.
void AccountLoginView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutList();
}

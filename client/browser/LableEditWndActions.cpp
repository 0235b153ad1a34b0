// The label dialog's search, choosing, reordering and confirmation.
#include "LableEditWnd.h"
#include "client/api/Requester.h"
#include "client/widgets/CFileLable.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/MyMessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>

namespace {
// SearchLabels() fills m_pool by index, so the pool must hold at least one chip more than this:
// ten results and the typed text offered as a new label.
const int kShownResults = 10;
// Share of a chip that a dragged chip must cover to take its place.
const double kCoverShare = 0.66;

int Area(const QRect &rect)
{
    return rect.width() * rect.height();
}
} // namespace

// The search works by polling: a tick compares the edit with m_lastSearch and asks only when they
// differ, so several keystrokes between two ticks cost one request.
void LableEditWnd::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_searchTimer) {
        CBaseDialog::timerEvent(event);
        return;
    }
    if (m_edit->hasFocus() && m_edit->text() != m_lastSearch)
        SearchLabels(m_edit->text());
}

// Reuses the chips of m_pool. With 12 labels found and none of the first ten named exactly as the
// text, chips 0 to 9 take results, chip 10 takes the text with the current colour and no id, and
// m_resultCount becomes 11. An empty text asks nothing and leaves the count at 0.
void LableEditWnd::SearchLabels(const QString &text)
{
    QList<LabelInfo> found;
    if (!text.isEmpty())
        Requester::GetInstance()->SearchLabel(&found, text);
    int used = 0;
    bool exact = false;
    for (const LabelInfo &label : qAsConst(found)) {
        if (used == kShownResults)
            break;
        CFileLable *chip = m_pool.at(used++);
        chip->SetName(label.name);
        chip->SetType(ColorIndex(label.color));
        chip->SetData(label.id);
        exact = exact || label.name == text;
    }
    if (!text.isEmpty() && !exact) {
        CFileLable *chip = m_pool.at(used++);
        chip->SetName(text);
        chip->SetType(m_colorIndex);
        chip->SetData(QString());
    }
    // Chips from this index on still carry names and ids of earlier searches, so a reader of the
    // results must stop here.
    m_resultCount = used;
    m_lastSearch = text;
    if (!text.isEmpty())
        ShowSearchGroup(true);
    else if (!m_allShown)
        ShowSearchGroup(false);
    LayoutTitleBar();
    update();
}

void LableEditWnd::ShowSearchGroup(bool searching)
{
    m_allShown = !searching;
    m_colorsShown = searching;
    m_resultsShown = searching;
    if (!searching)
        m_scrollToTop = true;
}

int LableEditWnd::FindChosen(const QString &name, const QString &id) const
{
    for (int i = 0; i < m_chosen.size(); ++i) {
        const QString chosenId = m_chosen.at(i)->GetData().toString();
        if (!id.isEmpty() && chosenId == id)
            return i;
        // A new label has no id yet: it is known by its name.
        if (id.isEmpty() && chosenId.isEmpty() && m_chosen.at(i)->GetName() == name)
            return i;
    }
    return -1;
}

// Works as a toggle: a label already chosen is taken out again. That test comes before the limit,
// so with 15 labels chosen a click can still drop one.
void LableEditWnd::onClicked(QString name, int type, QString id)
{
    const int found = FindChosen(name, id);
    if (found >= 0) {
        onCloseLabel(m_chosen.at(found));
        return;
    }
    if (m_chosen.size() >= kMaxChosen) {
        ShowTip(QStringLiteral("最多只能添加15个标签"), 1);
        return;
    }
    m_chosen.append(MakeChosenChip(name, type, id));
    // onDragEnd() copies m_order over m_chosen, so both must hold the same chips or the next drag
    // would lose this one.
    m_order = m_chosen;
    LayoutTitleBar();
    m_edit->clear();
}

int LableEditWnd::IndexOfLabel(const QList<CFileLable *> &chips,
                               const QString &name,
                               int type) const
{
    for (int i = 0; i < chips.size(); ++i) {
        if (chips.at(i)->GetName() == name && chips.at(i)->GetType() == type)
            return i;
    }
    return -1;
}

// Finds the chosen chip by name and colour index, not by pointer, and takes it out of both lists
// before it is deleted, so that neither keeps a dangling pointer.
void LableEditWnd::onCloseLabel(CFileLable *label)
{
    const int index = IndexOfLabel(m_chosen, label->GetName(), label->GetType());
    if (index < 0)
        return;
    CFileLable *chip = m_chosen.takeAt(index);
    m_order.removeOne(chip);
    // The chip may be the sender, still inside its own mouse handler.
    chip->hide();
    chip->deleteLater();
    LayoutTitleBar();
    update();
}

void LableEditWnd::onClicked()
{
    auto *button = qobject_cast<CLabelButton *>(sender());
    if (!button)
        return;
    m_colorIndex = button->GetData().toInt();
    for (CLabelButton *other : qAsConst(m_colorButtons))
        other->SetChecked(other == button);
    // A chip with an id is an existing label and keeps its own colour. New labels already in
    // m_chosen are not touched either.
    for (CFileLable *chip : qAsConst(m_pool)) {
        if (chip->GetData().toString().isEmpty()) {
            chip->SetType(m_colorIndex);
            chip->update();
        }
    }
}

// Makes at most one move per call, and only in m_order; m_chosen keeps its order until
// onDragEnd().
void LableEditWnd::onDragStart(QString name, int type, QRect rcLable)
{
    m_dragIndex = IndexOfLabel(m_order, name, type);
    if (m_dragIndex < 0)
        return;
    for (int i = 0; i < m_order.size(); ++i) {
        if (i == m_dragIndex)
            continue;
        const QRect home = m_order.at(i)->GetRect();
        const QRect common = home.intersected(rcLable);
        if (common.isEmpty())
            continue;
        const int covered = Area(common);
        // Covering enough of either chip will do, so a narrow chip can displace a wide one. With a
        // home of 100 by 24, a dragged chip of 60 by 24 and an overlap of 50 by 24, 1200 is under
        // 1584 (66% of 2400) but over 950.4 (66% of 1440), and the move goes ahead.
        if (covered <= kCoverShare * Area(home) && covered <= kCoverShare * Area(rcLable))
            continue;
        const int target = qMin(i > m_dragIndex ? i + 1 : i, m_order.size() - 1);
        QList<CFileLable *> order = m_order;
        CFileLable *dragged = order.takeAt(m_dragIndex);
        order.insert(target, dragged);
        m_order = order;
        m_dragIndex = target;
        LayoutChosen(true);
        update();
        return;
    }
}

void LableEditWnd::onDragEnd()
{
    m_chosen = m_order;
    m_dragIndex = -1;
    LayoutTitleBar();
    update();
}

void LableEditWnd::onTextChanged(QString name)
{
    // Mode 0 is left out because its result is the chosen chips, which can be confirmed with an
    // empty edit.
    if (m_mode == 1 || m_mode == 2)
        m_confirm->setEnabled(!name.trimmed().isEmpty());
}

void LableEditWnd::OnReturnPressed()
{
    // Text in the focused edit claims Return for picking the first result. A newly chosen label
    // clears the edit, so the next Return goes on to confirm.
    if (m_edit->hasFocus() && !m_edit->text().isEmpty()) {
        if (m_resultCount > 0) {
            const CFileLable *first = m_pool.first();
            onClicked(first->GetName(), first->GetType(), first->GetData().toString());
        }
        return;
    }
    on_confirm_clicked();
}

void LableEditWnd::on_cancel_clicked()
{
    reject();
}

void LableEditWnd::on_confirm_clicked()
{
    if (m_mode == 2)
        ConfirmNewLabel();
    else if (m_mode == 1)
        ConfirmLabelEdit();
    else if (m_mode == 0)
        ConfirmChosen();
}

void LableEditWnd::ConfirmNewLabel()
{
    const QString name = m_edit->text().trimmed();
    if (name.isEmpty()) {
        ShowTip(QStringLiteral("请输入标签"), 1);
        return;
    }
    QList<LabelInfo> created;
    Requester::GetInstance()->AddLabel({Entry(name, m_colorIndex)}, &created, &m_message);
    accept();
}

void LableEditWnd::ConfirmLabelEdit()
{
    const QString name = m_edit->text().trimmed();
    if (name.isEmpty()) {
        ShowTip(QStringLiteral("输入正确标签名"), 1);
        return;
    }
    Requester::GetInstance()->EditLabel(m_edited.id, name, ColorText(m_colorIndex), &m_message);
    accept();
}

// Both batch checks run before CreateNewLabels(), so a confirmation that is refused or cancelled
// creates no labels.
void LableEditWnd::ConfirmChosen()
{
    if (m_batch && m_batchType == 2 && m_chosen.size() > 1) {
        ShowTip(QStringLiteral("只能选择一个标签"), 1);
        return;
    }
    if (m_batch && m_batchType == 3) {
        MyMessageBox box(this,
                         QStringLiteral("信息提示"),
                         QStringLiteral("该操作会移除所选文件的标签，是否继续？"));
        if (box.exec() != 1)
            return;
    }
    if (CreateNewLabels())
        accept();
}

// Returns true only once each chosen chip has an id. With two existing labels and one new one, a
// single entry is sent; with no new ones, no request is made.
bool LableEditWnd::CreateNewLabels()
{
    QStringList entries;
    QList<CFileLable *> fresh;
    for (CFileLable *chip : qAsConst(m_chosen)) {
        if (chip->GetData().toString().isEmpty()) {
            entries.append(Entry(chip->GetName(), chip->GetType()));
            fresh.append(chip);
        }
    }
    if (entries.isEmpty())
        return true;
    QList<LabelInfo> created;
    Requester::GetInstance()->AddLabel(entries, &created, &m_message);
    // Matching by name makes the order of the reply irrelevant. Ids already received stay on their
    // chips if another label fails, so a second confirmation sends only the rest.
    for (CFileLable *chip : qAsConst(fresh)) {
        for (const LabelInfo &label : qAsConst(created)) {
            if (label.name == chip->GetName() && !label.id.isEmpty())
                chip->SetData(label.id);
        }
    }
    // The caller would send an empty id as a label of the files.
    for (const CFileLable *chip : qAsConst(fresh)) {
        if (chip->GetData().toString().isEmpty()) {
            ShowTip(m_message.isEmpty() ? QStringLiteral("添加标签失败") : m_message, 2);
            return false;
        }
    }
    return true;
}

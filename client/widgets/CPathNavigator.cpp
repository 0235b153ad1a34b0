/*
 * Shows a folder path as a row of buttons, with folders at even places and ">" separators at odd
 * ones. SetPath adds missing buttons, fills those needed and hides the rest. FitButtons then
 * narrows the folders to the widget's width and places the row from left to right. Buttons are
 * reused from path to path, so code that walks them has to pass over hidden ones.
 */
#include "CPathNavigator.h"

#include "CustomButton.h"

#include <algorithm>
#include <numeric>

namespace {
const QColor kLinkColor(39, 119, 248);
const QColor kPlainColor(26, 39, 52);
const int kMinButtonWidth = 10;
} // namespace

CPathNavigator::CPathNavigator(QWidget *parent)
    : QWidget(parent)
{}

CPathNavigator::~CPathNavigator()
{
    // Deleting a child takes it off its parent, so QWidget's destructor does not delete it again.
    while (!m_buttons.isEmpty())
        delete m_buttons.takeLast();
}

void CPathNavigator::AddButton()
{
    const int position = m_buttons.size();
    auto *button = new CustomButton(this);
    button->setFixedHeight(height());
    button->SetHideBorder(true);
    button->setDefault(false);
    button->setAutoDefault(false);
    m_buttons.append(button);
    if (position % 2 == 0) {
        connect(button, &CustomButton::clicked, this, &CPathNavigator::OnPathBtnClick);
        return;
    }
    button->SetText(QStringLiteral(">"));
    button->SetMargin(0);
    button->setEnabled(false);
    button->AdjustWidth();
}

void CPathNavigator::SetPath(const Path *path)
{
    if (!path)
        return;
    const int size = path->size();
    // Folders and the separators between them take 2n - 1 places, so three folders need five. An
    // empty path would give -1 and is raised to 0, which hides the whole row.
    const int shown = qMax(0, qMin(m_maxShown, 2 * size - 1));
    while (m_buttons.size() < shown)
        AddButton();
    for (int i = 0; i < shown && i < m_buttons.size(); ++i)
        ShowEntry(i, shown, *path);
    for (int i = shown; i < m_buttons.size(); ++i)
        m_buttons.at(i)->hide();
    FitButtons();
}

void CPathNavigator::ShowEntry(int index, int shown, const Path &path)
{
    CustomButton *button = m_buttons.at(index);
    // The last folder is the current one and, like the separators, cannot be clicked.
    const bool plain = index == shown - 1 || index % 2 == 1;
    const QColor color = plain ? kPlainColor : kLinkColor;
    button->setEnabled(!plain);
    button->SetTextColor(color, color);
    if (index % 2 == 0) {
        const int size = path.size();
        // Past five folders the middle gives way to "...", which opens the
        // folder just before the last three.
        const int entry = index == 0 ? 0 : index / 2 + size - (shown + 1) / 2;
        const bool shortened = m_maxShown < 2 * size - 1;
        button->SetText(index == 2 && shortened ? QStringLiteral("...") : path.at(entry).second);
        button->SetData(path.at(entry).first);
    }
    button->show();
}

int CPathNavigator::VisibleCount() const
{
    int count = 0;
    // isHidden tells whether the button itself was hidden, so the count also holds while the
    // window is not yet on screen.
    while (count < m_buttons.size() && count < m_maxShown && !m_buttons.at(count)->isHidden())
        ++count;
    return count;
}

void CPathNavigator::FitButtons()
{
    if (m_buttons.isEmpty())
        return;
    const int count = VisibleCount();
    int separators = 0;
    QList<int> widths;
    for (int i = 0; i < count; ++i) {
        CustomButton *button = m_buttons.at(i);
        if (i % 2 == 1) {
            separators += button->width();
            continue;
        }
        // A limit left from an earlier, longer path would otherwise distort the natural width
        // measured next.
        button->ResetMaxWidth();
        widths.append(button->AdjustWidth());
    }
    const QList<int> fitted = FitWidths(widths, width() - 5 - separators);
    if (fitted != widths) {
        for (int k = 0; k < fitted.size(); ++k) {
            CustomButton *button = m_buttons.at(2 * k);
            // The minimum wins over the fitted width, so in a very narrow widget the row can run
            // past the edge.
            button->SetMaxWidth(qMax(kMinButtonWidth, fitted.at(k)));
            button->AdjustWidth();
        }
    }
    PlaceButtons();
}

// Lowers the widest folders first, so short names stay whole. Widths 100, 60, 40 in a room of 150:
// the 100 drops to 60, total 160, then the two at 60 share the remaining 10 and the result is 55,
// 55, 40.
QList<int> CPathNavigator::FitWidths(QList<int> widths, int room)
{
    int total = std::accumulate(widths.cbegin(), widths.cend(), 0);
    if (widths.isEmpty() || total <= room)
        return widths;
    if (widths.size() == 1)
        return {room};
    for (;;) {
        const int widest = *std::max_element(widths.cbegin(), widths.cend());
        int next = -1;
        QList<int> levels;
        for (int k = 0; k < widths.size(); ++k) {
            if (widths.at(k) == widest)
                levels.append(k);
            else
                next = qMax(next, widths.at(k));
        }
        // No second width exists, so all are equal and share the cut.
        if (next < 0) {
            const int cut = (total - room) / widths.size();
            for (int &w : widths)
                w -= cut;
            return widths;
        }
        const int cutToNext = total - (widest - next) * levels.size();
        if (cutToNext > room) {
            for (int k : levels)
                widths[k] = next;
            total = cutToNext;
            continue;
        }
        // The division rounds down, so a few pixels, fewer than the number of folders cut, may
        // stay over the room.
        const int cut = (total - room) / levels.size();
        for (int k : levels)
            widths[k] -= cut;
        return widths;
    }
}

void CPathNavigator::PlaceButtons()
{
    int x = 0;
    const int count = VisibleCount();
    for (int i = 0; i < count; ++i) {
        CustomButton *button = m_buttons.at(i);
        button->move(x, button->y());
        x += button->width();
    }
}

void CPathNavigator::ClickParent()
{
    bool passedCurrent = false;
    // From the right, the first shown button with an id is the current folder and the second its
    // parent. Separators carry no id, and hidden buttons may still hold one from an earlier path.
    // With no second button nothing is emitted.
    for (int i = m_buttons.size() - 1; i >= 0; --i) {
        const CustomButton *button = m_buttons.at(i);
        if (button->isHidden() || button->GetData().toString().isEmpty())
            continue;
        if (passedCurrent) {
            emit pathClicked(button->GetData().toString());
            return;
        }
        passedCurrent = true;
    }
}

void CPathNavigator::OnPathBtnClick()
{
    if (const auto *button = qobject_cast<const CustomButton *>(sender()))
        emit pathClicked(button->GetData().toString());
}

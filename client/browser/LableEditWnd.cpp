/*
 * A dialog that shows labels as coloured chips and works in three modes: 0 chooses labels for
 * files, 1 edits a label and 2 adds one. The chosen chips and the edit line stand at the top;
 * below them comes the list of all labels or the colour buttons with the search results. Methods
 * change the chip lists and the shown flags, then call LayoutTitleBar, which works out every
 * position from top to bottom and fits the dialog's height. Callers set up the content with
 * SetBatchMode, SetFileLabels or SetLabel and read the choice with GetSelectedIds or
 * GetFirstLabel.
 */
#include "LableEditWnd.h"

#include "client/core/DataCenter.h"
#include "client/records/LabelInfo.h"
#include "client/widgets/CFileLable.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {
const int kChipHeight = 30;
// A chip's height plus a gap of 10 between rows.
const int kRowStep = 40;
const int kLeft = 20;
const int kGap = 10;
const int kMaxScrollHeight = 200;
const int kSearchPeriodMs = 200;
// The place in this table is the colour index used by the chips, the colour buttons and
// m_colorIndex.
const char *const kColorImages[] = {"label_white",
                                    "label_red",
                                    "label_orange",
                                    "label_yellow",
                                    "label_green",
                                    "label_blue",
                                    "label_purple",
                                    "label_gray"};

const QString kConfirmStyle = QStringLiteral(
    "QPushButton{\nborder-radius:4px;\nbackground-color: #2777f8;\ncolor:#ffffff;\n}\n\n"
    "QPushButton:hover,QPushButton:focus{\nbackground-color: #2666e3;\n}\n\n"
    "QPushButton:disabled{\nbackground-color: #ffffff;\ncolor:#a6a6a6;\nborder:1px solid "
    "#f0f0f0;\n}");
const QString kCancelStyle = QStringLiteral(
    "QPushButton{\nopacity: 0.2;\nbackground: #FFFFFF;\nborder: 1px solid #cecece;\n"
    "border-radius: 4px;\ncolor:#555555;\n}\n\nQPushButton:hover{\nborder: none;\n"
    "background-color: #aaaaaa;\ncolor:#ffffff;\n}");

QString TitleOfMode(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("设置标签");
    case 1:
        return QStringLiteral("编辑标签");
    case 2:
        return QStringLiteral("增加标签");
    default:
        return QStringLiteral("标签");
    }
}

// Starts a new row when an item of this width would come too close to the right edge.
void Wrap(int *x, int *y, int width, int right)
{
    // In the dialog's width of 459, right is 458. A chip 100 wide fits at x 330, as 450 is within
    // it, but at x 340 it comes to 460 and moves to x 20 one row down.
    if (*x + width + 20 > right) {
        *x = kLeft;
        *y += kRowStep;
    }
}
} // namespace

// The order matters: BuildAllLabels puts its chips into m_allContainer, and LayoutTitleBar touches
// the buttons, the scroll area, the tip, the edit line and the pool, so all of them must exist
// before it runs.
LableEditWnd::LableEditWnd(QWidget *parent, int mode)
    : CBaseDialog(parent)
    , m_mode(mode)
{
    BuildForm();
    SetTitle(TitleOfMode(mode));
    m_scroll = new QScrollArea(this);
    m_allContainer = new QWidget;
    m_scroll->setWidget(m_allContainer);
    QString scrollStyle;
    DataCenter::GetInstance()->GetVScrollBarStyle(&scrollStyle);
    m_scroll->verticalScrollBar()->setStyleSheet(scrollStyle);
    m_scroll->viewport()->setStyleSheet(QStringLiteral("background-color:transparent;"));
    m_scroll->setStyleSheet(QStringLiteral("background-color:transparent;"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A height of 0 marks the list as not laid out yet; LayoutAllLabels tests for it.
    m_scroll->setFixedHeight(0);
    m_tip = new CTipWindow(this);
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(10);
    m_edit->setPlaceholderText(QStringLiteral("添加标签"));
    m_edit->setStyleSheet(QStringLiteral("border:1px solid #f5f5f5; border-radius:4px;"));
    m_edit->setFocus();
    connect(m_edit, &QLineEdit::textChanged, this, &LableEditWnd::onTextChanged);
    if (mode == 0)
        BuildAllLabels();
    BuildColorButtons();
    // These chips are kept hidden and used again for each set of search results. m_resultCount
    // must therefore not exceed kMaxChosen.
    for (int i = 0; i < kMaxChosen; ++i)
        m_pool.append(MakePickChip(this));
    if (mode == 1 || mode == 2)
        m_colorsShown = true;
    // LayoutTitleBar sets this button in mode 0 only, so the state given here for modes 1 and 2
    // outlasts the call below.
    if (mode == 1)
        m_confirm->setEnabled(true);
    else if (mode == 2)
        m_confirm->setEnabled(false);
    LayoutTitleBar();
    m_dragIndex = -1;
    if (mode == 0)
        m_searchTimer = startTimer(kSearchPeriodMs);
}

LableEditWnd::~LableEditWnd() = default;

void LableEditWnd::BuildForm()
{
    setObjectName(QStringLiteral("LableEditWnd"));
    resize(459, 439);
    setFixedWidth(459);
    setWindowTitle(QStringLiteral("Form"));
    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    m_confirm->setFixedSize(60, 26);
    m_confirm->setFocusPolicy(Qt::ClickFocus);
    m_confirm->setStyleSheet(kConfirmStyle);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setFixedSize(60, 26);
    m_cancel->setStyleSheet(kCancelStyle);
    // Connects slots named on_object_signal to children that already exist, so the two buttons
    // must have their object names by now. Widgets made later in the constructor are not covered.
    QMetaObject::connectSlotsByName(this);
}

// Makes a hidden chip that reports clicks, for the list of all labels and for the result pool.
// Chips that can be dragged and closed come from MakeChosenChip.
CFileLable *LableEditWnd::MakePickChip(QWidget *parent)
{
    auto *chip = new CFileLable(parent);
    chip->SetFlags(false, false);
    chip->hide();
    connect(chip,
            &CFileLable::clicked,
            this,
            qOverload<QString, int, QString>(&LableEditWnd::onClicked));
    return chip;
}

void LableEditWnd::BuildAllLabels()
{
    QList<LabelInfo> labels;
    DataCenter::GetInstance()->GetLabelList(&labels);
    for (const LabelInfo &label : qAsConst(labels)) {
        // As a child of the container the chip scrolls with the list.
        CFileLable *chip = MakePickChip(m_allContainer);
        chip->SetName(label.name);
        chip->SetType(ColorIndex(label.color));
        chip->SetData(label.id);
        chip->show();
        m_allChips.append(chip);
    }
    // Set for an empty list too; the scroll area then keeps its height of 0 and stays hidden.
    m_allShown = true;
}

void LableEditWnd::BuildColorButtons()
{
    for (int i = 0; i < 8; ++i) {
        auto *button = new CLabelButton(this);
        const QString image = QString::fromLatin1(kColorImages[i]);
        button->SetIconOnly(image, image, image);
        // SetLabel compares this number with m_colorIndex to find the button to check.
        button->SetData(i);
        button->hide();
        connect(button, &CLabelButton::clicked, this, qOverload<>(&LableEditWnd::onClicked));
        m_colorButtons.append(button);
    }
    m_colorButtons.at(m_colorIndex)->SetChecked(true);
}

// The caller has to add the chip to m_chosen itself and lay the dialog out again.
CFileLable *LableEditWnd::MakeChosenChip(const QString &name, int type, const QString &id)
{
    auto *chip = new CFileLable(this);
    chip->SetName(name);
    chip->SetType(type);
    chip->SetData(id);
    chip->SetFlags(true, true);
    chip->show();
    connect(chip, &CFileLable::dragStart, this, &LableEditWnd::onDragStart);
    connect(chip, &CFileLable::dragEnd, this, &LableEditWnd::onDragEnd);
    connect(chip, &CFileLable::closeLabel, this, &LableEditWnd::onCloseLabel);
    return chip;
}

// Turning the mode on with type 2 sets the title 查找标签. A type outside 0 to 3 is stored but keeps
// the title, and turning the mode off leaves title and type as they were.
void LableEditWnd::SetBatchMode(int type, bool on)
{
    const bool changed = m_batch != on;
    m_batch = on;
    if (on) {
        static const char *const titles[]
            = {"添加新标签至所选文件", "替换所选文件的原有标签", "查找标签", "移除所选文件的标签"};
        if (type >= 0 && type <= 3)
            SetTitle(QString::fromUtf8(titles[type]));
        m_batchType = type;
    }
    // The confirm button's rule depends on m_batch, so a flip of the flag needs a new layout.
    if (changed)
        LayoutTitleBar();
}

// Replaces the whole choice. It must not run while a chip is in use elsewhere, since the old chips
// are deleted at once.
void LableEditWnd::SetFileLabels(const QList<LabelInfo> &labels)
{
    m_fileLabels = labels;
    qDeleteAll(m_chosen);
    m_chosen.clear();
    for (const LabelInfo &label : labels)
        m_chosen.append(MakeChosenChip(label.name, ColorIndex(label.color), label.id));
    // m_order still points at the deleted chips until this line, and paintEvent reads it.
    m_order = m_chosen;
    // A file's labels may all be taken off, so confirming needs no chip.
    if (m_mode == 0 && !labels.isEmpty() && !m_batch)
        m_confirm->setEnabled(true);
    LayoutTitleBar();
}

void LableEditWnd::SetLabel(QString id, QString name, QString color, int isDefault)
{
    m_edited = {id, name, color, isDefault};
    // The edit line cuts a name off at 10 characters, while m_edited keeps it in full.
    m_edit->setText(name);
    m_colorIndex = ColorIndex(color);
    // Goes through all the buttons so that the one checked before is cleared.
    for (CLabelButton *button : qAsConst(m_colorButtons))
        button->SetChecked(button->GetData().toInt() == m_colorIndex);
}

QStringList LableEditWnd::GetSelectedIds() const
{
    QStringList ids;
    for (const CFileLable *chip : m_chosen)
        ids.append(chip->GetData().toString());
    return ids;
}

// Leaves both strings untouched when nothing is chosen, so callers should pass empty ones and test
// them.
void LableEditWnd::GetFirstLabel(QString *id, QString *name) const
{
    if (m_chosen.isEmpty())
        return;
    *id = m_chosen.first()->GetData().toString();
    *name = m_chosen.first()->GetName();
}

void LableEditWnd::ShowTip(const QString &text, int kind)
{
    m_tip->SetText(text, kind);
    m_tip->ShowTip();
}

// Lays out the whole dialog, with y carrying the next free row from one part to the next. With no
// chips and no list, LayoutChosen returns 130, the buttons go there and the dialog becomes 175
// high.
void LableEditWnd::LayoutTitleBar()
{
    // Here confirming needs at least one chip. A single file that came with labels is left out,
    // because SetFileLabels has enabled the button for good.
    if (m_mode == 0 && (m_batch || m_fileLabels.isEmpty()))
        m_confirm->setEnabled(!m_chosen.isEmpty());
    const int w = width();
    m_tip->setGeometry(w - 332, height() - 35, 330, 35);
    int y = LayoutChosen(false);
    // The colours start where the list would, not below it, and LayoutColors sets y anew when they
    // are shown.
    const int top = y;
    LayoutAllLabels(&y);
    LayoutColors(&y, top);
    m_cancel->move(288, y);
    m_confirm->move(368, y);
    // Compared before the height is set; afterwards the two would be equal.
    const bool grown = y + 45 != height();
    setFixedHeight(y + 45);
    CBaseDialog::LayoutTitleBar();
    // Shown, it grows and shrinks with what the user does: its middle stays
    // over its owner.
    if (grown)
        KeepOverOwner();
}

// Places the chips in rows with the edit line behind the last one, and returns the y where the
// next part starts. While dragging it follows m_order, the order being tried out, instead of
// m_chosen.
int LableEditWnd::LayoutChosen(bool dragging)
{
    const int right = width() - 1;
    int x = kLeft;
    int y = 50;
    const QList<CFileLable *> &chips = dragging ? m_order : m_chosen;
    for (CFileLable *chip : chips) {
        const int chipWidth = chip->GetWidth();
        Wrap(&x, &y, chipWidth, right);
        const QRect home(x, y, chipWidth, kChipHeight);
        chip->SetRect(home);
        const bool dragged = dragging && m_dragIndex >= 0 && m_dragIndex < m_order.size()
                             && m_order.at(m_dragIndex) == chip;
        // The dragged chip stays under the mouse. Its home has moved all the same, and paintEvent
        // draws the outline there.
        if (!dragged)
            chip->setGeometry(home);
        x += chipWidth + kGap;
    }
    Wrap(&x, &y, 60, right);
    m_edit->setGeometry(x, y, 60, kChipHeight);
    // Reaches from the first row to the bottom of the edit line's row: with y at 90 the height is
    // 70, so it ends at 120.
    m_dragArea = QRect(kLeft, 50, width() - 40, y - 20);
    return y + 80;
}

void LableEditWnd::LayoutAllLabels(int *y)
{
    // The chips are placed once, while the height is still 0; later calls just move the scroll
    // area.
    if (m_allShown && m_scroll->height() == 0 && !m_allChips.isEmpty()) {
        const int right = width() - 1;
        int x = kLeft;
        int row = 0;
        for (CFileLable *chip : qAsConst(m_allChips)) {
            const int chipWidth = chip->GetWidth();
            Wrap(&x, &row, chipWidth, right);
            chip->setGeometry(x, row, chipWidth, kChipHeight);
            x += chipWidth + kGap;
        }
        // Five rows need 190 and fit. Six need 230, so the area stops at 200 and scrolls over the
        // container, which has the full height.
        m_scroll->setFixedHeight(qMin(row + kChipHeight, kMaxScrollHeight));
        m_allContainer->setGeometry(0, 0, width(), row + kChipHeight);
    }
    m_scroll->setVisible(m_allShown && m_scroll->height() > 0);
    // isVisibleTo ignores that the dialog itself is not shown yet, as in the constructor, where
    // isVisible would be false.
    if (!m_scroll->isVisibleTo(this))
        return;
    m_scroll->setGeometry(1, *y, width() - 2, m_scroll->height());
    *y += m_scroll->height() + 20;
    if (m_scrollToTop) {
        m_scroll->verticalScrollBar()->setValue(0);
        m_scrollToTop = false;
    }
}

// Leaves y alone when the colours are hidden. Otherwise, from a top of 130, the eight buttons fill
// one row, the results start at 170 and, with none to show, y becomes 220.
void LableEditWnd::LayoutColors(int *y, int top)
{
    for (CLabelButton *button : qAsConst(m_colorButtons))
        button->setVisible(m_colorsShown);
    // Pool chips beyond the current results are hidden, so none are left over from a longer
    // search.
    for (int i = 0; i < m_pool.size(); ++i)
        m_pool.at(i)->setVisible(m_colorsShown && m_resultsShown && i < m_resultCount);
    if (!m_colorsShown)
        return;
    const int right = width() - 1;
    int x = kLeft;
    int row = top;
    for (CLabelButton *button : qAsConst(m_colorButtons)) {
        if (x + 50 > right) {
            x = kLeft;
            row += kRowStep;
        }
        button->setGeometry(x, row, 30, 30);
        x += kRowStep;
    }
    row += kRowStep;
    x = kLeft;
    for (int i = 0; i < m_resultCount && m_resultsShown; ++i) {
        CFileLable *chip = m_pool.at(i);
        const int chipWidth = chip->GetWidth();
        Wrap(&x, &row, chipWidth, right);
        chip->setGeometry(x, row, chipWidth, kChipHeight);
        x += chipWidth + kGap;
    }
    *y = row + 50;
}

void LableEditWnd::paintEvent(QPaintEvent *event)
{
    CBaseDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(85, 85, 85));
    painter.setBrush(Qt::NoBrush);
    // Draws each chip's home and not its current place, so during a drag the outline shows where
    // the chip will land.
    for (const CFileLable *chip : qAsConst(m_order))
        painter.drawRoundedRect(chip->GetRect(), 4, 4);
}

QString LableEditWnd::ColorText(int index)
{
    QMap<int, QString> colors;
    DataCenter::GetInstance()->GetLabelColorIndex(&colors);
    return colors.value(index);
}

// The lookup is in upper case, so the colour may come in either case. An unknown colour gives
// index 0, the first image.
int LableEditWnd::ColorIndex(const QString &color)
{
    QMap<QString, int> indexes;
    DataCenter::GetInstance()->GetLabelColorList(&indexes);
    return indexes.value(color.toUpper(), 0);
}

// Joins the name and the colour's text with the control character U+0007, which sets the two
// apart. An index with no colour leaves nothing after it.
QString LableEditWnd::Entry(const QString &name, int colorIndex)
{
    return name + QChar(0x0007) + ColorText(colorIndex);
}

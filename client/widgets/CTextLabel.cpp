/*
 * Shows a name cut to the room its marks and colour dots leave, and turns mouse input on it into
 * clicks. The full name is kept apart from the text QLabel shows, and a change of name, marks,
 * colours or size cuts it anew. A press counts only over the name, and the release that follows
 * decides whether it was a click. Renaming lays an editor over the label; when that finishes, the
 * new name is shown and announced. The editor takes its id from the row data, so the data must be
 * set first.
 */
#include "CTextLabel.h"

#include "CEdit.h"
#include "TextMeasures.h"
#include "client/core/DataCenter.h"
#include "common/Clock.h"
#include "common/widgets/WidgetHooks.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// Setting one style replaces the other whole, so both carry the tooltip rule.
const QString kNormalStyle = QStringLiteral(
    "CTextLabel{color:#555555;} QToolTip{color:#555555;background-color:#ffffff;border:0px;}");
const QString kHoverStyle = QStringLiteral(
    "CTextLabel{color:#2777f8;} QToolTip{color:#555555;background-color:#ffffff;border:0px;}");
const QString kNewFolder = QStringLiteral("新建文件夹");
// Two releases closer than this are one click.
const qint64 kClickGapMs = 300;
// Marks are 11 pixels wide, which leaves 5 between them.
const int kMarkStep = 16;
// Less than a dot's width of 10, so neighbouring dots overlap.
const double kDotStep = 4.4;
const int kMaxDots = 3;
} // namespace

CTextLabel::CTextLabel(QWidget *parent)
    : QLabel(parent)
{
    setStyleSheet(kNormalStyle);
    setMouseTracking(true);
    // Names come from the service; the label paints them as they are.
    setTextFormat(Qt::PlainText);
}

void CTextLabel::SetFullText(const QString &text)
{
    m_fullText = text;
    UpdateElidedText();
}

void CTextLabel::SetRowText(const QString &text)
{
    // UpdateElidedText does nothing for an empty name, so the empty case is cleared below;
    // otherwise a reused row would keep its former text and tooltip.
    if (!text.isEmpty()) {
        SetFullText(text);
        return;
    }
    m_fullText.clear();
    clear();
    setToolTip(QString());
}

void CTextLabel::SetData(const QVariant &data)
{
    m_data = data;
}

void CTextLabel::SetStarIcon(bool on, int layout)
{
    m_star = on;
    // The three icon setters share one layout value, so the last call decides for all marks.
    m_layout = layout;
    // A mark takes room from the name, so the name is cut again before the repaint.
    UpdateElidedText();
    update();
}

void CTextLabel::SetHiddenIcon(bool on, int layout)
{
    m_hidden = on;
    m_layout = layout;
    UpdateElidedText();
    update();
}

void CTextLabel::SetLockIcon(bool on, int layout)
{
    m_lock = on;
    m_layout = layout;
    UpdateElidedText();
    update();
}

void CTextLabel::SetLabelColors(const QStringList &colors)
{
    QMap<QString, int> numbers;
    DataCenter::GetInstance()->GetLabelColorList(&numbers);
    m_labelColors.clear();
    // Keeps the given order and drops colours that the data centre does not list.
    for (const QString &color : colors) {
        const auto it = numbers.constFind(color);
        if (it != numbers.constEnd())
            m_labelColors.append(it.value());
    }
    UpdateElidedText();
}

void CTextLabel::SetAuditState(int state)
{
    m_auditState = state;
}

void CTextLabel::ClearEditFlag()
{
    // Once cleared, EnterText shows the hand cursor even when the label's text is empty.
    m_handOnlyOverText = false;
}

int CTextLabel::TextRoom() const
{
    const int colors = m_labelColors.size();
    // In this layout the marks follow the name and each mark or colour takes a full step: two
    // marks and one colour in a width of 200 leave 147.
    if (m_layout == 0) {
        const int marks = int(m_hidden) + int(m_star) + int(m_lock);
        return width() - ((marks + colors) * kMarkStep + 5);
    }
    // Here the marks sit at the left edge, and the reserve is taken off both sides so that a
    // centred name stays clear of them. Three colours and the hidden mark reserve 29 + 5, leaving
    // 132 of 200. Star and lock are not drawn in this layout and take no room.
    int reserve = int(qMin(colors, kMaxDots) * kDotStep + (m_hidden ? kMarkStep : 0));
    if (colors > 0)
        reserve += 5;
    return width() - 2 * reserve;
}

void CTextLabel::UpdateElidedText()
{
    // Leaves text that was set directly on the label untouched.
    if (m_fullText.isEmpty())
        return;
    const QString shown = ElideText(m_fullText, Qt::ElideMiddle, TextRoom());
    setText(shown);
    // The tooltip appears only when the name had to be cut.
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}

void CTextLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    UpdateElidedText();
    update();
}

void CTextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    PaintText(painter);
    // PaintMarks returns the x at which the dots begin, so it has to run first.
    PaintColorDots(painter, PaintMarks(painter));
}

void CTextLabel::PaintText(QPainter &painter)
{
    painter.setPen(palette().color(foregroundRole()));
    if (m_auditState == 0) {
        painter.drawText(rect(), int(alignment()), text());
        return;
    }
    // Any state but 0 moves the name to the upper half; states 1 and 2 put a red notice under it,
    // others leave the lower half blank.
    const int half = height() / 2;
    painter.drawText(QRect(0, 0, width(), half), int(alignment()), text());
    QString notice;
    if (m_auditState == 1)
        notice = QStringLiteral("文件含违规内容");
    else if (m_auditState == 2)
        notice = QStringLiteral("审核中，暂不支持操作");
    if (notice.isEmpty())
        return;
    painter.setPen(QColor(0xcc, 0x00, 0x00));
    painter.drawText(QRect(0, half, width(), half), int(alignment()), notice);
}

int CTextLabel::PaintMarks(QPainter &painter)
{
    const int h = height();
    if (m_layout != 0) {
        if (!m_hidden)
            return 0;
        painter.drawPixmap(QRect(0, (h - 11) / 2, 11, 11),
                           WidgetHooks::Image(QStringLiteral("passwordhide")));
        return kMarkStep;
    }
    // Measured on the cut text, since that is what was painted. With 80 pixels of text, a star and
    // a lock, the star is at 85, the lock at 101 and the dots start at 117.
    int x = fontMetrics().horizontalAdvance(text()) + 5;
    if (m_star) {
        painter.drawPixmap(QRect(x, (h - 11) / 2, 11, 11),
                           WidgetHooks::Image(QStringLiteral("xingbiao")));
        x += kMarkStep;
    }
    if (m_hidden) {
        painter.drawPixmap(QRect(x, (h - 7) / 2, 11, 7),
                           WidgetHooks::Image(QStringLiteral("passwordhide")));
        x += kMarkStep;
    }
    if (m_lock) {
        painter.drawPixmap(QRect(x, (h - 11) / 2, 11, 11),
                           WidgetHooks::Image(QStringLiteral("Lock")));
        x += kMarkStep;
    }
    return x;
}

void CTextLabel::PaintColorDots(QPainter &painter, int x)
{
    // The stored numbers lead back to colour names, and these to the names of the images.
    QMap<int, QString> colors;
    DataCenter::GetInstance()->GetLabelColorIndex(&colors);
    const QMap<QString, QString> images = DataCenter::GetInstance()->GetLabelColorIcons();
    // Drawn last to first, so that the first colour lies on top.
    for (int i = qMin(m_labelColors.size(), kMaxDots) - 1; i >= 0; --i) {
        const QString image = images.value(colors.value(m_labelColors.at(i)));
        // From x = 100 the dots lie at 100, 104 and 108.
        const int left = int(std::trunc(i * kDotStep + x));
        painter.drawPixmap(QRect(left, (height() - 10) / 2, 10, 10), WidgetHooks::Image(image));
    }
}

QRect CTextLabel::NameArea() const
{
    // In a left-aligned label only the name's own width reacts, so the blank rest belongs to the
    // row. Other alignments react over the whole label.
    const int w
        = alignment() & Qt::AlignLeft ? fontMetrics().horizontalAdvance(m_fullText) : width();
    return QRect(0, 0, w, height());
}

void CTextLabel::SetOverText(bool over)
{
    m_overText = over;
    setStyleSheet(over ? kHoverStyle : kNormalStyle);
}

void CTextLabel::EnterText()
{
    // Keeps the style sheet from being applied again on every move over the name.
    if (m_overText)
        return;
    SetOverText(true);
    if (!text().isEmpty() || !m_handOnlyOverText)
        setCursor(Qt::PointingHandCursor);
}

void CTextLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (NameArea().contains(event->pos())) {
        EnterText();
        event->accept();
        return;
    }
    if (m_overText) {
        SetOverText(false);
        setCursor(Qt::ArrowCursor);
    }
    // The list behind sees the move, for drag selection.
    event->setAccepted(m_pressed);
}

void CTextLabel::leaveEvent(QEvent *event)
{
    // After the pointer has left, a double-click is judged as a fresh press.
    m_pressedData = QVariant();
    SetOverText(false);
    setCursor(Qt::ArrowCursor);
    QLabel::leaveEvent(event);
}

void CTextLabel::mousePressEvent(QMouseEvent *event)
{
    // Where the press lands decides, not the last move: a window shown under
    // a resting pointer has had none yet.
    const bool over = NameArea().contains(event->pos());
    if (over)
        EnterText();
    // Any other press belongs to the row and the list.
    const bool mine
        = event->button() == Qt::LeftButton && over && event->modifiers() == Qt::NoModifier;
    event->setAccepted(mine);
    // Remembered so that mouseDoubleClickEvent can tell whether the row was bound to other data in
    // between.
    m_pressedData = mine ? m_data : QVariant();
    if (mine) {
        m_pressed = true;
        emit pressed();
    }
}

void CTextLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    // A release away from the name, or with a modifier key held, is no click and is passed on.
    if (m_overText && event->modifiers() == Qt::NoModifier) {
        const qint64 now = Clock::NowMs();
        // The time is stored even for a swallowed release, so a quick run gives one click: after
        // releases at 1000 and 1250 ms, one at 1600 counts again, being 350 after the last.
        if (now - m_lastClick > kClickGapMs)
            emit clicked();
        m_lastClick = now;
    } else {
        event->ignore();
    }
    m_pressed = false;
}

void CTextLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A click on a folder's name opens it and rebinds the row under the
    // pointer to an entry of that folder: the second press of the
    // double-click is no press on that entry.
    if (m_pressedData.isValid() && m_pressedData != m_data) {
        m_pressedData = QVariant();
        event->accept();
        return;
    }
    // On an unchanged row it counts as a normal press; the time gap at release then keeps a
    // double-click from sending two clicks.
    mousePressEvent(event);
}

void CTextLabel::StartRename(const QString &extension)
{
    m_extension = extension;
    // Made once and reused, so the signal is connected only once.
    if (!m_editor) {
        m_editor = new CEdit(this, 1);
        connect(m_editor, &CEdit::finished, this, &CTextLabel::OnRenameFinished);
    }
    const QString id = m_data.toString();
    m_editor->SetId(id, !id.contains(QLatin1Char('{')));
    if (alignment() & Qt::AlignLeft)
        m_editor->setGeometry(0, 0, fontMetrics().horizontalAdvance(text()) + 5, height());
    else
        m_editor->setGeometry(rect());
    // A label whose text was set directly has no full name yet; the shown text becomes the one to
    // edit and compare with.
    if (m_fullText.isEmpty())
        m_fullText = text();
    m_editor->setStyleSheet(QStringLiteral("background:#ffffff; border:1px solid #6e6e6e;"));
    m_editor->setText(EditText());
    m_editor->show();
    m_editor->setFocus();
}

QString CTextLabel::EditText() const
{
    if (m_extension.isEmpty())
        return m_fullText;
    // The extension's dot sits just before it; a name that starts with it keeps it.
    const int at = m_fullText.lastIndexOf(m_extension);
    // For "photo.jpg" and "jpg" the match is at 6, which leaves "photo". Searching from the end
    // turns "jpg.jpg" into "jpg".
    return at > 0 ? m_fullText.left(at - 1) : m_fullText;
}

void CTextLabel::OnRenameFinished(QString id, bool isRename)
{
    if (!m_editor)
        return;
    if (isRename)
        FinishRename(id, m_editor->text());
    else
        FinishNewFolder(id, m_editor->text());
}

void CTextLabel::FinishRename(const QString &id, QString name)
{
    // An empty input leaves the old name and sends nothing.
    if (name.isEmpty())
        return;
    // Puts back what EditText took off, so the extension must be passed without its dot: "photo2"
    // becomes "photo2.jpg".
    if (!m_extension.isEmpty())
        name += QLatin1Char('.') + m_extension;
    m_editor->clear();
    if (name == m_fullText)
        return;
    // Saved before SetFullText overwrites it, because the signal carries both names.
    const QString old = m_fullText;
    SetFullText(name);
    emit renameFinished(id, name, old);
}

void CTextLabel::FinishNewFolder(const QString &id, QString name)
{
    // Unlike a rename, an empty input still goes through: the default name gets the current date
    // and time, ending in "_090507" at 09:05:07, so that folders made at different seconds differ.
    if (name.isEmpty() || name == kNewFolder) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::NowMs());
        name = kNewFolder + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    }
    SetFullText(name);
    m_editor->clear();
    emit renameFinished(id, name, QString());
}

/*
 * Stacks a picture, a text line and a sub-text and centres them by hand, without a Qt layout.
 * Still image and animation share one label, and one QMovie serves each animation in turn.
 * Changing the picture or resizing the widget recomputes the positions; the text setters only hand
 * the text to their labels.
 */
#include "CPromptNothing.h"

#include "TextMeasures.h"
#include "common/widgets/WidgetHooks.h"

#include <QApplication>
#include <QLabel>
#include <QMovie>

namespace {
const QSize kImageSize(411, 293);
const QSize kMovieSize(155, 155);
const QString kGrey = QStringLiteral("color:#999999;");
} // namespace

CPromptNothing::CPromptNothing(QWidget *parent)
    : QWidget(parent)
    , m_movie(new QMovie(this))
    , m_picture(new QLabel(this))
    , m_text(new QLabel(this))
    , m_subText(new QLabel(this))
{
    // Whatever size the image has, it is stretched to the label's fixed size.
    m_picture->setScaledContents(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setStyleSheet(kGrey);
    QFont font = QApplication::font();
    font.setPointSize(font.pointSize() + 2);
    m_text->setFont(font);
    m_text->setText(QStringLiteral("暂无文件"));
    m_subText->setAlignment(Qt::AlignCenter);
    m_subText->setStyleSheet(kGrey);
    m_subText->setWordWrap(true);
    m_subText->setFont(QApplication::font());
    m_picture->setPixmap(WidgetHooks::Image(QStringLiteral("Illustration_Nothing")));
    m_picture->setFixedSize(kImageSize);
    UpdateLayout();
}

void CPromptNothing::SetText(const QString &text)
{
    m_text->setText(text);
}

void CPromptNothing::SetSubText(const QString &text)
{
    m_subText->setText(text);
}

void CPromptNothing::SetSubTextHidden(bool hidden)
{
    m_subText->setHidden(hidden);
}

void CPromptNothing::SetImage(const QString &name)
{
    // The movie lives as long as this widget, so it has to be stopped or it would go on running
    // behind the still image.
    m_movie->stop();
    m_picture->setMovie(nullptr);
    m_picture->setPixmap(WidgetHooks::Image(name));
    m_picture->setFixedSize(kImageSize);
    UpdateLayout();
}

void CPromptNothing::SetMovie(const QString &fileName)
{
    m_movie->stop();
    m_movie->setFileName(fileName);
    m_movie->setScaledSize(kMovieSize);
    m_picture->setMovie(m_movie);
    m_picture->setFixedSize(kMovieSize);
    m_movie->start();
    UpdateLayout();
}

void CPromptNothing::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateLayout();
}

void CPromptNothing::UpdateLayout()
{
    const QString sub = m_subText->text();
    // Two lines at a font height of 16 take 35 pixels; an empty sub-text takes none, so the rest
    // is centred without it.
    const int subHeight
        = sub.isEmpty() ? 0 : sub.split(QLatin1Char('\n')).size() * GetAppFontHeight() + 3;
    const int textHeight = GetFontHeight(m_text->font());
    const QSize picture = m_picture->size();
    // The 23 is the 10 pixels under the picture plus 13 under the text. With a height of 600, a
    // picture of 293, a text of 20 and no sub-text, the top is 132.
    const int top = (height() - picture.height() - textHeight - subHeight - 23) / 2;
    m_picture->move((width() - picture.width()) / 2, top);
    m_text->setGeometry(1, top + picture.height() + 10, width() - 2, textHeight + 3);
    m_subText->setGeometry(1, top + picture.height() + textHeight + 23, width() - 2, subHeight);
}

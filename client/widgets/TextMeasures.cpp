/*
 * Measures and shortens text for widgets that lay themselves out by hand. The variants without a
 * font argument use the application font, so a widget drawing in another font needs the ones that
 * take it.
 */
#include "TextMeasures.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

QString ElideTextWithFont(QString text, QFont font, int mode, int width)
{
    return QFontMetrics(font).elidedText(text, static_cast<Qt::TextElideMode>(mode), width, 0);
}

QString ElideText(QString text, int mode, int width)
{
    return ElideTextWithFont(text, QGuiApplication::font(), mode, width);
}

int GetTextWidthWithFont(QFont font, QString text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

int GetTextWidth(QString text)
{
    return GetTextWidthWithFont(QGuiApplication::font(), text);
}

int GetHtmlTextWidth(QString html)
{
    QTextDocument document;
    document.setHtml(html);
    // Only the plain text is measured, so bold or larger type in the markup does not count.
    return GetTextWidth(document.toPlainText());
}

int GetDateTextWidth()
{
    // A sample of 16 characters stands in for any date of this form.
    return GetTextWidth(QStringLiteral("2020-09-15 11:07"));
}

int GetFontHeight(QFont font)
{
    return QFontMetrics(font).height();
}

QSize GetTextLineSize(QFont font, QString text)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // Characters taken from a fallback font can make the line taller than the font's own height;
    // the larger of the two is returned.
    const int height = line.isValid() ? qCeil(line.height()) : 0;
    return QSize(metrics.horizontalAdvance(text), qMax(metrics.height(), height));
}

int GetAppFontHeight()
{
    return GetFontHeight(QGuiApplication::font());
}

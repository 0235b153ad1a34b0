#pragma once

#include <QFont>
#include <QSize>
#include <QString>

// Font measures of the client's texts; GUI thread only.
QString ElideTextWithFont(QString text, QFont font, int mode, int width);
QString ElideText(QString text, int mode, int width);
int GetTextWidthWithFont(QFont font, QString text);
int GetTextWidth(QString text);
int GetHtmlTextWidth(QString html);
int GetDateTextWidth();
int GetFontHeight(QFont font);
// The room the text takes painted as one line: glyphs a fallback font draws
// (Chinese beside a Latin font) bring their own, often taller, measures.
QSize GetTextLineSize(QFont font, QString text);
int GetAppFontHeight();

#pragma once

#include <QFont>
#include <QString>

// Font measures of the client's texts; GUI thread only.
QString ElideTextWithFont(QString text, QFont font, int mode, int width);
QString ElideText(QString text, int mode, int width);
int GetTextWidthWithFont(QFont font, QString text);
int GetTextWidth(QString text);
int GetHtmlTextWidth(QString html);
int GetDateTextWidth();
int GetFontHeight(QFont font);
int GetAppFontHeight();

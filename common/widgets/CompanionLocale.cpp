#include "CompanionLocale.h"

#include "AppFont.h"

#include <QApplication>
#include <QTranslator>

void ApplyCompanionLocale(QApplication &app)
{
    SetApplicationFont();
    auto *translator = new QTranslator(&app);
    // Without the file nothing is translated; that is all.
    translator->load(QStringLiteral(":/translations/qt_zh_CN.qm"));
    app.installTranslator(translator);
}

#pragma once

#include "testing/support/X11Desktop.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QTest>

// The built client's login window on the test display, filled in and sent as
// a newcomer does: account, password, the agreement box, 登录.
namespace LoginWindowDriver {
// "下次自动登录" under the QR code on the left half.
constexpr QPoint kRememberBox(125, 250);

// The agreement box sits left of the agreement text, centred under the panels;
// its border is the unticked box's grey, which nothing else in the row uses.
inline QPoint AgreementBox(const QImage &window)
{
    const QColor border(0xC3, 0xC8, 0xD0);
    for (int y = 280; y < window.height() - 10; ++y) {
        for (int x = 0; x < window.width() / 2; ++x) {
            if (X11Desktop::Near(window.pixel(x, y), border, 12))
                return QPoint(x + 6, y + 6);
        }
    }
    return QPoint();
}

// The first QR code has arrived when its dark modules show.
inline bool QrCodeShows(WId login)
{
    return X11Desktop::HasColour(X11Desktop::Grab(login), {110, 92, 136, 136}, Qt::black);
}

// Empty when the form was filled in and sent; otherwise what went wrong.
inline QString SignIn(WId login, const QString &account, const QString &password)
{
    using namespace X11Desktop;
    if (!Click(login, {460, 103}) || !Type(account)) // the account field
        return QStringLiteral("the account was not typed");
    if (!Click(login, {460, 145}) || !Type(password)) // the password field
        return QStringLiteral("the password was not typed");
    // Under load the box may not be painted yet when the typing ends.
    QPoint box;
    if (!QTest::qWaitFor([&] { return !(box = AgreementBox(Grab(login))).isNull(); }, kWaitMs))
        return QStringLiteral("the agreement box was not found");
    if (!Click(login, box) || !Click(login, {471, 215})) // 登录
        return QStringLiteral("the form was not sent");
    return QString();
}
} // namespace LoginWindowDriver

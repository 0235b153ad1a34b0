#pragma once

#include "client/login/ChineseVerifyDialog.h"
#include "client/widgets/ImageButton.h"

#include <QPushButton>
#include <QtTest>

// A user's clicks on the Chinese-character captcha. Header only: its users
// link the client library.
namespace CaptchaClicks {
// Clicks the middle of the grid cell with that id (0 to 9, row by row).
inline void Cell(ChineseVerifyDialog &dialog, int id)
{
    auto *grid = dialog.findChild<ImageButton *>("verify_code");
    const int cellWidth = (grid->width() - 4) / 5;
    const int rowHeight = (grid->height() - 2) / 2;
    const QPoint centre((id % 5) * (cellWidth + 1) + cellWidth / 2,
                        (id / 5) * (rowHeight + 2) + rowHeight / 2);
    QTest::mouseClick(grid, Qt::LeftButton, {}, centre);
}

inline void Confirm(ChineseVerifyDialog &dialog)
{
    QTest::mouseClick(dialog.findChild<QPushButton *>("btn_confirm"), Qt::LeftButton);
}

// Chooses the cells of the answer's digits in order.
inline void Choose(ChineseVerifyDialog &dialog, const QString &answer)
{
    for (const QChar digit : answer)
        Cell(dialog, digit.digitValue());
}

inline void Answer(ChineseVerifyDialog &dialog, const QString &answer)
{
    Choose(dialog, answer);
    Confirm(dialog);
}
} // namespace CaptchaClicks

/*
 * Gives list pages a common button look, empty state and key forwarding through static functions
 * that keep no state and act on the widgets passed in.
 */
#include "ListPage.h"

#include "client/core/MainWindowServices.h"
#include "client/widgets/CPromptNothing.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"

CLabelButton *ListPage::BorderedButton(QWidget *page, const char *name, const QString &text)
{
    const QColor grey(0x55, 0x55, 0x55);
    const QColor blue(0x27, 0x77, 0xf8);
    auto *button = new CLabelButton(page);
    button->setObjectName(QString::fromLatin1(name));
    button->SetText(text);
    button->SetColors(Qt::white, QColor(0xf0, 0xf6, 0xff), QColor(0xe1, 0xec, 0xff), grey, blue);
    button->SetBorderColors(QColor(0xdd, 0xdd, 0xdd), blue);
    button->SetRadius(4);
    button->setAlignment(Qt::AlignCenter);
    return button;
}

// The box is cleared as well as disabled, since a list emptied while fully selected would
// otherwise leave a tick that nobody can remove.
void ListPage::ShowEmpty(CPromptNothing *prompt, CheckButton *selectAll, bool isempty)
{
    prompt->setVisible(isempty);
    selectAll->setEnabled(!isempty);
    if (isempty)
        selectAll->SetChecked(false);
}

void ListPage::ForwardShortcut(const QWidget *page, int id)
{
    if (!page->isVisible())
        return;
    if (MainWindowServices *window = MainWindowServices::Instance())
        window->ActivateShortcut(id);
}

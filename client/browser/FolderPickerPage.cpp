/*
 * Hosts a folder browser inside a picker window and lays the caption, the close button and the
 * confirm button over it. The page owns the folder source and lends it to the browser, which
 * therefore has to be destroyed first. The constructor sets no positions: UpdateLayout places
 * everything, and has to be called again when the window changes size.
 */
#include "FolderPickerPage.h"

#include "client/browser/FolderBrowserLook.h"
#include "client/browser/FolderSource.h"
#include "common/widgets/CLabelButton.h"

#include <QLabel>

namespace {
// Room for the confirm button beside the path bar.
const int kConfirmRoom = 80;

FolderBrowser::Options PickerOptions(bool foldersOnly, const QStringList &extensions)
{
    FolderBrowser::Options options;
    options.foldersOnly = foldersOnly;
    options.extensions = extensions;
    options.filterButton = false;
    // The browser then ignores Return and Enter in its shortcut handler, so they reach the picker.
    options.returnGoesOn = true;
    options.listLeft = 0;
    options.topRow = QRect(500, 15, 200, 26);
    return options;
}
} // namespace

FolderPickerPage::FolderPickerPage(QWidget *parent,
                                   std::unique_ptr<FolderSource> source,
                                   bool foldersOnly,
                                   QStringList extensions)
    : QWidget(parent)
    , m_source(std::move(source))
    , m_extensions(extensions)
{
    // The browser gets a plain pointer; ownership stays with m_source.
    m_browser = new FolderBrowser(this, m_source.get(), PickerOptions(foldersOnly, extensions));
    m_browser->SetNavigatorReserve(kConfirmRoom);
    connect(m_browser, &FolderBrowser::positionReset, this, &FolderPickerPage::OnPositionReset);
    m_closeButton = new CLabelButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->SetBackgroundImages(QStringLiteral("guanbi_normal"),
                                       QStringLiteral("guanbi_hover"),
                                       QStringLiteral("guanbi_press"));
    connect(m_closeButton, &CLabelButton::clicked, this, &FolderPickerPage::OnCloseClicked);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("captionLabel"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_okButton = new CLabelButton(this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->SetText(QStringLiteral("确定"));
    m_okButton->SetColors(FolderBrowserLook::kUploadNormal,
                          FolderBrowserLook::kUploadHover,
                          FolderBrowserLook::kUploadHover,
                          Qt::white,
                          Qt::white);
    // Comes last, so that a position reset raised by the first view already finds its handler
    // connected.
    m_browser->ShowFirstView();
}

// The browser goes first: its views ask the source to the last.
FolderPickerPage::~FolderPickerPage()
{
    // Left to QWidget's destructor, this child would be deleted after the member m_source was
    // already gone.
    delete m_browser;
}

CFileView *FolderPickerPage::GetCurrentView() const
{
    return m_browser->GetCurrentView();
}

void FolderPickerPage::SetCaption(const QString &text)
{
    m_caption->setText(text);
}

void FolderPickerPage::UpdateLayout()
{
    // Keeps a margin of 2 on each side: a host of 700 by 500 gives a page of 696 by 496. The
    // browser is laid out after this, against the new size.
    if (QWidget *host = parentWidget())
        setGeometry(2, 2, host->width() - 4, host->height() - 4);
    m_browser->UpdateLayout();
    const int w = width();
    m_caption->setGeometry(10, 17, 120, 22);
    m_closeButton->setGeometry(w - 34, 17, 22, 22);
    // Ends 10 short of the right edge and lies within the 80 that the browser's path bar leaves
    // free.
    m_okButton->setGeometry(w - 60, 72, 50, 22);
    // The three controls overlap the browser, a sibling, and must stay above it.
    m_caption->raise();
    m_closeButton->raise();
    m_okButton->raise();
}

void FolderPickerPage::OnCloseClicked()
{
    // The subtitle picker (given extensions) is kept for its next request.
    if (QWidget *window = parentWidget()) {
        // Hiding sends no close event, so the window and the folder it shows live on.
        if (m_extensions.isEmpty())
            window->close();
        else
            window->hide();
    }
}

void FolderPickerPage::OnPositionReset()
{
    if (CLabelButton *button = m_browser->GetNewFolderButton())
        button->SetEnabled(true);
}

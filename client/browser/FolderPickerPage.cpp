#include "FolderPickerPage.h"

#include "client/browser/FolderBrowserLook.h"
#include "client/widgets/OrderTitleItem.h"
#include "common/widgets/CLabelButton.h"

#include <QLabel>

FolderPickerPage::FolderPickerPage(QWidget *parent, bool localMode, QStringList extensions)
    : FolderBrowser(parent, kPicker, localMode, extensions)
{
    m_closeButton = new CLabelButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->SetBackgroundImages(QStringLiteral("guanbi_normal"),
                                       QStringLiteral("guanbi_hover"),
                                       QStringLiteral("guanbi_press"));
    connect(m_closeButton, &CLabelButton::clicked, this, &FolderBrowser::OnBtnClick);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("captionLabel"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setText(m_localMode              ? QStringLiteral("选择文件或文件夹:")
                       : m_extensions.isEmpty() ? QStringLiteral("选择目标文件夹:")
                                                : QStringLiteral("选择字幕文件:"));
    m_okButton = new CLabelButton(this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->SetText(QStringLiteral("确定"));
    m_okButton->SetColors(FolderBrowserLook::kUploadNormal,
                          FolderBrowserLook::kUploadHover,
                          FolderBrowserLook::kUploadHover,
                          Qt::white,
                          Qt::white);
    ShowFirstView();
}

QRect FolderPickerPage::PageGeometry(const QSize &host) const
{
    return QRect(2, 2, host.width() - 4, host.height() - 4);
}

QRect FolderPickerPage::ListArea() const
{
    return QRect(0, 135, width() - 5, height() - 140);
}

QRect FolderPickerPage::TopRowGeometry() const
{
    return QRect(500, 15, 200, 26);
}

void FolderPickerPage::LayoutOwnControls()
{
    const int w = width();
    m_caption->setGeometry(10, 17, 120, 22);
    m_closeButton->setGeometry(w - 34, 17, 22, 22);
    m_okButton->setGeometry(w - 60, 72, 50, 22);
    m_filterButton->hide();
    m_titles[0]->SetHideMode(false);
}

bool FolderPickerPage::OnOwnerButton(QObject *button)
{
    if (button != m_closeButton)
        return false;
    // The subtitle picker (given extensions) is kept for its next request.
    if (QWidget *window = parentWidget()) {
        if (m_extensions.isEmpty())
            window->close();
        else
            window->hide();
    }
    return true;
}

void FolderPickerPage::OnPositionReset()
{
    if (m_newFolderButton)
        m_newFolderButton->SetEnabled(true);
}

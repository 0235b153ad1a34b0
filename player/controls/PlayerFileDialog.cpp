/*
 * Sets up a file dialog without a Qt parent and ties it to the owner's window only when shown.
 * Until then the owner is held in a QPointer, so one destroyed earlier is simply skipped.
 */
#include "PlayerFileDialog.h"

#include "common/widgets/WindowCentring.h"

#include <QWindow>

namespace player {

// The owner may be any widget inside the window; its top-level window is what gets stored.
PlayerFileDialog::PlayerFileDialog(QWidget *owner,
                                   const QString &directory,
                                   const QString &nameFilter)
    : QFileDialog(nullptr, QString(), directory, nameFilter)
    , m_owner(owner ? owner->window() : nullptr)
{
    setFileMode(QFileDialog::ExistingFile);
    setViewMode(QFileDialog::Detail);
}

QString PlayerFileDialog::VideoFilter()
{
    return QStringLiteral("File(*.mkv *.mp4 *.wmv *.avi *.divx *.xvid *.rmvb *.rm *.flv *.mov "
                          "*.3gp *.m4v *.ts *.m2ts *.swf *.asf *.vob *.webm *.mpg)");
}

QString PlayerFileDialog::SubtitleFilter()
{
    return QStringLiteral("字幕文件(*.srt *.ass *.ssa)");
}

void PlayerFileDialog::showEvent(QShowEvent *event)
{
    // This waits for the show event because the dialog has no window handle before its native
    // window exists.
    if (m_owner) {
        // Kept above its owner by the window system, and opened over it.
        if (QWindow *window = windowHandle())
            window->setTransientParent(m_owner->windowHandle());
        WindowCentring::CentreIn(this, WindowCentring::Area(m_owner, m_owner->screen()));
    }
    QFileDialog::showEvent(event);
}

} // namespace player

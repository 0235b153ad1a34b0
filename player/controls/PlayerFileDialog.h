#pragma once

#include <QFileDialog>
#include <QPointer>

namespace player {

// The player's dialog for one existing file, in the detail view. It is a
// window of its own over its owner rather than the owner's child: the
// player's black style sheet reaches every child and would leave the
// dialog's text black on black.
class PlayerFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    PlayerFileDialog(QWidget *owner, const QString &directory, const QString &nameFilter);

    // Patterns are separated by spaces; with any other separator the filter
    // is one pattern that matches no file.
    static QString VideoFilter();
    static QString SubtitleFilter();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace player

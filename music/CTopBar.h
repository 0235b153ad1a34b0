#pragma once

#include <QWidget>

namespace player {
class CLabelButton;
}

namespace music {

// The music player's title strip: close, maximise and minimise.
class CTopBar : public QWidget
{
    Q_OBJECT
public:
    explicit CTopBar(QWidget *parent);

    // Maximises or restores the window; a double-click on the title area
    // (fromTitle) first clears the window's state and shows one picture per look.
    void ToggleMaximize(bool fromTitle);

public slots:
    void OnBtnClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetMaximizePictures(const QString &prefix);

    player::CLabelButton *m_close;
    player::CLabelButton *m_maximize;
    player::CLabelButton *m_minimize;
};

} // namespace music

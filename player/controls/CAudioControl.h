#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace player {

// The volume pop-up: a vertical slider 0..100 with the number above it.
class CAudioControl : public QWidget
{
    Q_OBJECT
public:
    explicit CAudioControl(QWidget *parent = nullptr);

    void Refresh();
    QSlider *Slider() const { return m_slider; }
    QLabel *Label() const { return m_label; }

signals:
    void updateAudio();

public slots:
    void onVolumeChanged(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSlider *m_slider = nullptr;
    QLabel *m_label = nullptr;
};

} // namespace player

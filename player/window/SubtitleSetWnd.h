#pragma once

#include "common/widgets/CBaseDialog.h"

#include <QColor>

class QLabel;
class QPushButton;
class QSlider;

namespace player {

// The subtitle settings: size and colour kept in the player's settings and
// sent to the window at once; the sync offset applied to the subtitles at
// once and, when the dialog is closed with a changed offset, stored on the
// service for the video and subtitle playing.
class SubtitleSetWnd : public CBaseDialog
{
    Q_OBJECT
public:
    explicit SubtitleSetWnd(QWidget *parent = nullptr);

    QSlider *SizeSlider() const { return m_sizeSlider; }
    QSlider *SyncSlider() const { return m_syncSlider; }
    QLabel *SizeLabel() const { return m_labelSize; }
    QLabel *SyncLabel() const { return m_labelSync; }
    QLabel *Swatch() const { return m_swatch; }
    QColor Color() const { return m_color; }
    // Replaces the colour dialog: returns the chosen colour, invalid for cancel.
    static void SetColorPickerForTest(QColor (*picker)(const QColor &));

signals:
    void changeSubtitleColor(QColor clr);
    void changeSubtitleSize(int size);

public slots:
    void on_btnselFont_clicked();
    void on_btnDefault_clicked();
    void on_fontSizeSlider_valueChanged(int value);
    void on_synSlider_valueChanged(int value);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildForm();
    QLabel *AddLabel(const char *name, const QRect &geometry, const QString &text);
    QSlider *AddSlider(const char *name, const QRect &geometry);
    QPushButton *AddButton(const char *name, const QRect &geometry, const QString &text);
    void ApplySwatch();

    QColor m_color = Qt::white;
    int m_size = 25;
    bool m_ready = false;
    int m_initialSync = 0;
    QLabel *m_labelSize = nullptr;
    QLabel *m_labelSync = nullptr;
    QLabel *m_swatch = nullptr;
    QSlider *m_sizeSlider = nullptr;
    QSlider *m_syncSlider = nullptr;
};

} // namespace player

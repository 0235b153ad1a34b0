#pragma once

#include <QLabel>

// A rounded progress bar with a blue gradient; the label's text, when set, is
// drawn centred over it.
class CProgressBar : public QLabel
{
    Q_OBJECT
public:
    explicit CProgressBar(QWidget *parent = nullptr);

    // The filled fraction, 0 to 1.
    void SetValue(double value);
    void SetRadius(double radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0.0;
    double m_radius = 5.0;
};

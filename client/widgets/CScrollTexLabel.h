#pragma once

#include <QLabel>

class QTimer;

// A one-line label whose text runs from right to left when it does not fit;
// by default the service's content warning.
class CScrollTexLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CScrollTexLabel(QWidget *parent = nullptr);

    void SetScrollText(const QString &text);
    void StartScrolling();
    // Leading characters scrolled out of view.
    int GetOffset() const { return m_offset; }
    bool IsScrolling() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void OnTick();
    void StopScrolling();

    int m_offset = 0;
    QString m_text;
    QTimer *m_timer = nullptr;
};

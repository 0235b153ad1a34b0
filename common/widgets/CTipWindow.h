#pragma once

#include <QSize>
#include <QWidget>

class DelayTimer;
class QLabel;
class QPropertyAnimation;

// The toast: a coloured bar that slides up at the bottom right of its parent,
// stays a few seconds and slides away. A message may carry a payload
// "message@@@code@@@file id@@@hash@@@unique id@@@label"; code 2003 adds an
// appeal link and code 2001 keeps the toast longer.
class CTipWindow : public QWidget
{
    Q_OBJECT
public:
    enum Kind { Info = 0, Warning = 1, Error = 2, Success = 3 };

    // Durations in milliseconds; tests shorten them.
    struct Timing
    {
        int slideIn = 500;
        int stay = 3000;
        int stayLong = 9000;
        int slideOut = 200;
        int final = 1000;
    };
    static void SetTiming(const Timing &timing);

    explicit CTipWindow(QWidget *parent);

    // The document viewer's toast: every text shown as it is (no payload, no
    // link), always the short stay, and "该任务已加入到下载列表！" until the first text.
    void UsePlainTexts();
    void SetText(const QString &text, int kind);
    void ShowTip();
    void SetTipSize(int width, int height);
    void UpdatePosition();

    int GetCode() const { return m_code; }
    QString GetFileId() const { return m_fileId; }
    QString GetHash() const { return m_hash; }
    QString GetUniqueId() const { return m_uniqueId; }
    QString GetLabel() const { return m_label; }

private:
    QString ParsePayload(const QString &text);
    QString FitWidth(const QString &message);
    QString AppealLink() const;
    void OnLinkActivated(const QString &link);
    // Resting above the parent's bottom edge (up) or just below it.
    QPoint SlidePos(bool up) const;
    void Slide(int duration, QPoint from, QPoint to);
    void SlideOut();

    QLabel *m_text;
    // The stay, then the slide away before hiding.
    DelayTimer *m_hideTimer;
    DelayTimer *m_finalTimer;
    QSize m_size{330, 35};
    QString m_fileId;
    QString m_hash;
    QString m_uniqueId;
    QString m_label;
    QPropertyAnimation *m_animation;
    int m_code = 0;
    bool m_plain = false;
};

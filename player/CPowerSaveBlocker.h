#pragma once

#include <QObject>

namespace player {

// Keeps the machine from idle sleep and the display awake while a video
// plays. Each render thread owns one and applies it on every pass while
// playing, so applying again changes nothing; the holds themselves are shared
// by the whole process and end with the last blocker. Without a bus nothing is held.
class CPowerSaveBlocker : public QObject
{
    Q_OBJECT
public:
    CPowerSaveBlocker();
    ~CPowerSaveBlocker() override;

    void ApplyBlock();
    void RemoveBlock();

private:
    bool m_applied = false;
};

} // namespace player

#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// What the targets share: a private home, a quiet application object, and a
// cursor over the fuzzer's bytes.
namespace FuzzSupport {
// Once per process: HOME, the data and runtime folders point into a private
// temporary folder, Qt's messages are dropped (the readers log every refusal,
// which would only slow the run) and an application object exists, a widget
// one when views are built.
void Start(bool widgets = false);
// The private folder Start made.
QString Home();

// Takes the input apart from the front: option bytes first, then pieces.
class Input
{
public:
    Input(const uint8_t *data, size_t size);
    // 0 once the input is used up.
    quint8 Byte();
    // At most length bytes.
    QByteArray Take(int length);
    QByteArray Rest();
    bool AtEnd() const { return m_left == 0; }

private:
    const uint8_t *m_data;
    size_t m_left;
};
} // namespace FuzzSupport

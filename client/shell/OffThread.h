#pragma once

#include <QString>

#include <functional>

class QObject;

// Work that reads files for the window, run on a pool thread so that the
// window goes on meanwhile.
namespace OffThread {
// Runs work on a pool thread and hands its result to answer on the
// application's thread; nothing is answered once context, an object of that
// thread, is gone.
void Run(QObject *context,
         std::function<QString()> work,
         std::function<void(const QString &result)> answer);
} // namespace OffThread

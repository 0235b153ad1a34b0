#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>

// What a dialog test does as a user would: find a child by its name, click it,
// and act in a modal dialog that runs in an event loop of its own.
namespace DialogTest {
template<typename T>
T *Child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

inline void Click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Runs handle once on the first modal dialog of type T that opens. The
// dialog's own loop runs the timer that looks for it, so call this before
// the step that opens it.
template<typename T>
void WhenModal(std::function<void(T *)> handle)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        handle(dialog);
    });
    timer->start();
}
} // namespace DialogTest

#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

// A named child of a hand-built form, placed in its parent; the name is what
// the form's users find it by and what slots are connected by.
template<typename Widget>
Widget *MakeFormChild(QWidget *parent, const char *name, QRect geometry)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

#include "HarshIntValidator.h"

HarshIntValidator::HarshIntValidator(int bottom, int top, QObject *parent)
    : QIntValidator(bottom, top, parent)
{}

QValidator::State HarshIntValidator::validate(QString &input, int &pos) const
{
    const State state = QIntValidator::validate(input, pos);
    if (state != Intermediate || input.isEmpty())
        return state;
    bool ok = false;
    qint64 value = locale().toLongLong(input, &ok);
    if (!ok)
        return state;
    if (value > top())
        value = -value;
    return value < bottom() ? Invalid : Intermediate;
}

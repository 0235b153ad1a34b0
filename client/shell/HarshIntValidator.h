#pragma once

#include <QIntValidator>

// An integer validator that refuses, while typing, digits whose value lies
// outside its range, where the base would let them stand as unfinished input.
class HarshIntValidator : public QIntValidator
{
    Q_OBJECT
public:
    HarshIntValidator(int bottom, int top, QObject *parent);

    State validate(QString &input, int &pos) const override;
};

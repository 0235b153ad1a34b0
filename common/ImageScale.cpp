/*
 * Rounds a pixel ratio to a picture set: 2.0 gives 2, or 3 with larger.
 */
#include "ImageScale.h"

#include <QtGlobal>

int ImageScale::Of(double ratio, bool larger)
{
    const int scale = ratio < 1.5 ? 1 : (ratio < 2.5 ? 2 : 3);
    return larger ? qMin(scale + 1, 3) : scale;
}

QString ImageScale::Suffix(int scale)
{
    return scale <= 1 ? QString() : QStringLiteral("@%1x").arg(scale);
}

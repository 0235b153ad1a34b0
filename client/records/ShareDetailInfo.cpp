/*
 * Frees entries recursively, each deleted entry testing its own kind.
 */
#include "ShareDetailInfo.h"

ShareDetailInfo::ShareDetailInfo() = default;

ShareDetailInfo::~ShareDetailInfo()
{
    if (kind == 0)
        qDeleteAll(entries);
}

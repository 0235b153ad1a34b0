#include "CUtility.h"

#include "client/core/LocalNames.h"

void CUtility::ValidFileName(bool keep, QString *name)
{
    LocalNames::ValidFileName(keep, name);
}

bool CUtility::IsPathInside(const QString &folder, const QString &path)
{
    return LocalNames::IsPathInside(folder, path);
}

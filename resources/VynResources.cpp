/*
 * Registers the shared resources from outside any namespace, as Q_INIT_RESOURCE requires.
 */
#include "VynResources.h"

#include <QtGlobal>

void InitVynResources()
{
    Q_INIT_RESOURCE(vyn_resources);
}

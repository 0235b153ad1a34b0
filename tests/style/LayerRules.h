#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One row of the layer table: a folder of the tree and the layers directly
// beneath it.
struct LayerRule
{
    QString folder;
    QStringList below;
};

// The tree's layers, bottom to top (see LayerRules.cpp).
const QList<LayerRule> &LayerRules();

// Files that reach the service and the transfer engine only through an owner
// beneath them: the files whose path starts with prefix name none of the
// classes in code (comments and texts may).
struct CallRule
{
    QString prefix;
    QStringList classes;
};

// See LayerRules.cpp.
const QList<CallRule> &CallRules();

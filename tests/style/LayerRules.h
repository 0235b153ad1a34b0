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

/*
 * Keeps one process-wide opener pointer; nothing here deletes the opener.
 */
#include "NodeOpener.h"

namespace {
NodeOpener *s_opener = nullptr;
} // namespace

NodeOpener *NodeOpener::Instance()
{
    return s_opener;
}

void NodeOpener::SetInstance(NodeOpener *opener)
{
    s_opener = opener;
}

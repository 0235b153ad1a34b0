/*
 * Marks a node as a file and copies between files.
 */
#include "CFileNode.h"

CFileNode::CFileNode()
{
    SetType(1);
}

void CFileNode::CopyFrom(const CFileNode *other)
{
    if (other != this)
        *this = *other;
}

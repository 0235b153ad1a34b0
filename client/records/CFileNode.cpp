#include "CFileNode.h"

CFileNode::CFileNode()
{
    SetType(1);
}

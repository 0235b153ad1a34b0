#pragma once

#include "CNode.h"

// A cloud file.
class CFileNode : public CNode
{
public:
    CFileNode();
    CFileNode(const CFileNode &) = default;
    CFileNode &operator=(const CFileNode &) = default;
    CNode *Clone() const override { return new CFileNode(*this); }

    QString GetSha1() const { return m_sha1; }
    void SetSha1(QString sha1) { m_sha1 = sha1; }

private:
    QString m_sha1;
};

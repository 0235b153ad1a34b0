#pragma once

#include "CNode.h"

// A cloud file: a folder's item with its content hash, thumbnail and media
// fields.
class CFileNode : public CNode
{
public:
    CFileNode();
    CFileNode(const CFileNode &) = default;
    CFileNode &operator=(const CFileNode &) = default;
    CNode *Clone() const override { return new CFileNode(*this); }

    using CNode::CopyFrom;
    void CopyFrom(const CFileNode *other);

    QString GetSha1() const { return m_sha1; }
    void SetSha1(QString sha1) { m_sha1 = sha1; }
    // An image thumbnail, or a music cover.
    QString GetThumbUrl() const { return m_thumbUrl; }
    void SetThumbUrl(QString url) { m_thumbUrl = url; }
    // The video definition: 1 to 5, or 100 for the source quality.
    int GetDefinition() const { return m_definition; }
    void SetDefinition(int definition) { m_definition = definition; }
    // Seconds of audio or video.
    int GetPlayLong() const { return m_playLong; }
    void SetPlayLong(int seconds) { m_playLong = seconds; }

private:
    QString m_sha1;
    QString m_thumbUrl;
    int m_definition = 0;
    int m_playLong = 0;
};

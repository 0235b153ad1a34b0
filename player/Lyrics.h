#pragma once

#include "SubtitleTarget.h"

#include <QList>
#include <QString>

class QRegularExpressionMatch;
class QTextStream;

namespace player {

// The subtitle store: the cues of one SubRip or Advanced SubStation file and
// the sync offset that shifts them. GUI thread only.
class Lyrics : public SubtitleTarget
{
public:
    struct Cue
    {
        int index = -1;
        int start = -1;
        int end = -1;
        QString text;
    };

    // Created on first use; main creates it before any thread starts.
    static Lyrics *GetInstance();
    Lyrics() = default;
    ~Lyrics() override = default;

    void Load(const QString &path) override;
    void Clear() override;
    // The text of the first cue covering the time, empty when none does or
    // nothing is loaded.
    QString GetText(int ms) const;
    void SetOffset(int ms) override { m_offset = ms; }
    int GetOffset() const { return m_offset; }
    void SetSubtitleFileId(const QString &id) override { m_subtitleFileId = id; }
    QString GetSubtitleFileId() const { return m_subtitleFileId; }
    bool IsLoaded() const { return m_loaded; }
    QString GetPath() const { return m_path; }
    const QList<Cue> &Cues() const { return m_cues; }

private:
    bool ReadSubRip(QTextStream &in);
    void ReadSubStation(QTextStream &in);
    static bool ReadSubRipTiming(const QRegularExpressionMatch &timing, Cue *cue);
    static int SubRipTime(const QString &text);
    static int SubStationTime(const QString &text);
    static bool IsComplete(const Cue &cue);

    bool m_loaded = false;
    QString m_path;
    int m_offset = 0;
    QString m_subtitleFileId;
    QList<Cue> m_cues;
};

} // namespace player

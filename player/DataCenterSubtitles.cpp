// DataCenter: the subtitles offered for the current file and the loading of the chosen one.
#include "DataCenter.h"
#include "Requester.h"
#include "SubtitleTarget.h"

#include <algorithm>

namespace player {

void DataCenter::SetSubtitles(const QString &fileId, const QList<SubtitleInfo> &subtitles)
{
    // A list that arrives after the user moved on belongs to nothing on screen.
    if (fileId != GetCurrentFileId())
        return;
    m_subtitles = subtitles;
}

QList<SubtitleInfo> DataCenter::GetSubtitles()
{
    return m_subtitles;
}

void DataCenter::ClearSubtitles()
{
    m_subtitles.clear();
}

void DataCenter::SelectSubtitle(int index)
{
    if (index < 0 || index >= m_subtitles.size())
        return;
    // Choosing the selected entry again switches it off: with entry 1 selected, index 1 leaves
    // none selected and index 2 leaves just entry 2.
    for (int i = 0; i < m_subtitles.size(); ++i)
        m_subtitles[i].selected = i == index ? !m_subtitles[i].selected : false;
    const SubtitleInfo &chosen = m_subtitles.at(index);
    // Switching the entry off sends an empty sid to the service.
    const QString sid = chosen.selected ? chosen.sid : QString();
    const QString fileId = GetCurrentFileId();
    if (!fileId.isEmpty()) {
        QString pickCode;
        GetPickCode(fileId, &pickCode);
        QString error;
        Requester::GetInstance()->SetUserSubtitle(pickCode, sid, &error);
    }
    LoadSelectedSubtitle();
}

void DataCenter::LoadSelectedSubtitle()
{
    if (!m_subtitleTarget)
        return;
    const auto selected = std::find_if(m_subtitles.cbegin(),
                                       m_subtitles.cend(),
                                       [](const SubtitleInfo &info) { return info.selected; });
    if (selected == m_subtitles.cend() || selected->url.isEmpty()) {
        m_subtitleTarget->Clear();
        return;
    }
    // A copy, so the steps after the download don't depend on the list staying unchanged.
    const SubtitleInfo chosen = *selected;
    const QString path = Requester::GetInstance()->DownloadSubtitle(chosen.url);
    if (path.isEmpty()) {
        m_subtitleTarget->Clear();
        return;
    }
    // Load comes before SetOffset because a loader such as Lyrics::Load puts its offset back to 0.
    m_subtitleTarget->Load(path);
    // A syncTime of 500 gives an offset of -500; in Lyrics::GetText such an offset moves a cue
    // from 2000 to 1500 ms.
    m_subtitleTarget->SetOffset(-chosen.syncTime);
    m_subtitleTarget->SetSubtitleFileId(chosen.fileId);
}

// The pointer is kept but never deleted here, so the target must outlive its use or be replaced by
// null.
void DataCenter::SetSubtitleTarget(SubtitleTarget *target)
{
    m_subtitleTarget = target;
}

} // namespace player

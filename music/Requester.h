#pragma once

#include <QString>

namespace player {
class CNode;
}

namespace music {

// The music player's requests to the service: the content check and the
// play address of a track, with a detail request in front when the track
// has no pick code. Tips go to the hub; runs on the URL thread only.
class Requester
{
public:
    static Requester *GetInstance();

    // -1 without login, on a failed request or a reply that is not JSON; 1 when applied.
    int GetDetailInfor(player::CNode *node);
    // True when the track is refused.
    bool CheckSupervision(
        const QString &pickCode, int *code, QString *message, QString *appealIds, QString *label);
    // Runs the content check and stores its tips; true when the track is refused.
    bool CheckTrackContent(const QString &fileId, const QString &pickCode, const QString &sha1);
    // *url stays empty when there is no address; a refusal by the service
    // leaves its text in *error and a tip of type 3.
    void GetMusicPlayUrl(const QString &fileId, QString *url, QString *error);

private:
    Requester() = default;
    // The track's pick code and sha1, fetched by a detail request when the list has none.
    bool TrackCodes(const QString &fileId, QString *pickCode, QString *sha1);
};

} // namespace music

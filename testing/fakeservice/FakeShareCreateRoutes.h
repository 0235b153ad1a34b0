#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class FakeService;
class FakeState;
struct FakeShare;

// Making shares of one's own files: the pre-check and the making itself
// ("pc/share/send", with "ignore_warn" 0 or 1), renewing expired shares
// ("pc/share/reshare"), a share's details for its owner ("pc/share/shareinfo"),
// its settings ("pc/share/updateshare": validity, access code, auto-renewal,
// cancel) and the share agreement page of the web host.
namespace FakeShareCreateRoutes {
void Register(FakeService &service);

// What a pre-check answers when the selection holds torrent files, which
// the share leaves out.
QString TorrentWarning();
// The agreement page and the part of it between its two markers.
QByteArray AgreementPage();
QByteArray AgreementTerms();
QByteArray AgreementPath();

// The share's details as the making and the details requests answer them.
QJsonObject
ShareData(FakeState &state, qint64 ownerId, const QString &code, const FakeShare &share);
// The validity choices, by days ("-1" for no end), and their texts.
QJsonObject DurationOptions();
} // namespace FakeShareCreateRoutes

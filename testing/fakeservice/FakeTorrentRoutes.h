#pragma once

#include <QString>

class FakeService;

// The torrent upload of the new offline-task dialog: the web host names the
// drive's torrent folder ("/?ct=lixian&ac=get_id&torrent=1"), the upload
// broker hands out the parameters of one form post to object storage
// ("/3.0/sampleinitupload.php": a policy bound to the object, target and
// name, signed, with a callback), and the object store takes the form post:
// it checks the parts and their order, the signature and the policy, refuses
// a request that carries the login cookie, stores the file in the target
// folder and relays the callback's answer describing the new file.
namespace FakeTorrentRoutes {
// The bucket the broker's form posts go to, under the object-storage endpoint.
QString BucketHost();
void Register(FakeService &service);
} // namespace FakeTorrentRoutes

#pragma once

class FakeService;

// The download side of the fake drive: the folder and file walks of folder
// downloads, download addresses, and a download host that serves the files'
// bytes to the holder of the address's cookie. Walks list every folder or
// file below the asked one by ascending id, so that moving a folder under a
// newer one lists it before its parent. A key of FakeEntry::fields that a
// route answers with ("fn", "fid", "pid", "pc", "sha1", "fs") replaces the
// entry's own value, so that tests can send wrong or missing values; the
// marks "is_violation", "is_inreview" and "can_appeal" refuse an address;
// "download_url" names another download host (a test's own server).
namespace DriveRoutes {
inline constexpr const char *kDownloadLabel = "down";

// Walk pages hold at most pageLimit entries, whatever the client asks for.
void Register(FakeService *service, int pageLimit = 5000);
} // namespace DriveRoutes

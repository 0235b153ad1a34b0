#pragma once

class FakeService;

// The drive's listings on the API host: a folder's page ("/pc/ufile/files"),
// the same path filtered to starred items ("star=1") or one kind ("type=")
// under a folder, and the search by text or label ("/pc/ufile/search").
// Folders come first, then files, each in the order asked for ("o", "asc"),
// by age when none is named. A folder listing with "record_open_time=1"
// stamps the folder's last-open time. Refusals carry "errno" as a number.
void AddListingRoutes(FakeService &service);

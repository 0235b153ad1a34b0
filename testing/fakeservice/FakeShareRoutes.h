#pragma once

class FakeService;

// The consent to the public-share agreement ("pc/user/allow_protocol") and the
// receive history ("pc/history/..."), whose delete and clean also serve the
// watch history of videos (type 3).
void AddShareRoutes(FakeService &service);

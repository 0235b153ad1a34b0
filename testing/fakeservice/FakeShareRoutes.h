#pragma once

class FakeService;

// Share settings ("pc/share/updateshare"), the public-share agreement
// ("pc/user/allow_protocol") and the receive history ("pc/history/...").
void AddShareRoutes(FakeService &service);

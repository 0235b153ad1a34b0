#pragma once

class FakeService;

// The shares the account made ("/pc/share/slist"), newest first, paged by
// "offset" and "limit", with their state as of the fake's clock (a live share
// past its expiry reads expired) and whether the account may define access
// codes (VIP accounts); "errno" is a text when the list is refused.
void AddShareListRoutes(FakeService &service);

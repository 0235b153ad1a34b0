#pragma once

class FakeService;

// The lists that are no folders, each in its own reply shape: the account's
// shares ("/pc/share/slist", newest first, "errno" a text when refused), the
// recycle bin ("/pc/rb", last deleted first, "count" a text) and the items
// received from others' shares ("/pc/history/receive_list", under "data",
// newest first; records whose drive item is gone are left out). All page by
// "offset" and "limit".
void AddListRoutes(FakeService &service);

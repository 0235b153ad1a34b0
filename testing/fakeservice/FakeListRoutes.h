#pragma once

class FakeService;

// The lists that are no folders, each in its own reply shape: the recycle
// bin ("/pc/rb", last deleted first, "count" a text, "errno" a text when
// refused) and the items received from others' shares
// ("/pc/history/receive_list", under "data", newest first; records whose
// drive item is gone are left out). Both page by "offset" and "limit".
void AddListRoutes(FakeService &service);

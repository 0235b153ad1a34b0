#pragma once

class FakeService;

// The offline-task host ("/lixian/", the action in "ac"): "task_lists" pages
// the account's offline downloads, newest first, by "page" counted from 1
// and the account's own page size, with the quota figures beside them.
void AddOfflineRoutes(FakeService &service);

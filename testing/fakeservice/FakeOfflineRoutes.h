#pragma once

class FakeService;

// The offline-task host ("/lixian/", the action in "ac"): "task_lists" pages
// the account's offline downloads, newest first, by "page" counted from 1
// and the account's own page size, with the quota figures beside them;
// "get_task_cnt" counts the unfinished ones, "task_del" and "task_clear"
// remove tasks. "/lixianssp/?ac=add_task_bt" makes a folder task of the
// wanted files of a torrent the service knows.
void AddOfflineRoutes(FakeService &service);

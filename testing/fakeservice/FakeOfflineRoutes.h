#pragma once

class FakeService;

// The offline-task host ("/lixian/", the action in "ac"): "task_lists" pages
// the account's offline downloads, newest first, by "page" counted from 1
// and the account's own page size, with the quota figures beside them;
// "get_task_cnt" counts the unfinished ones, "task_del" and "task_clear"
// remove tasks, "get_quota_package_info" gives the month's quota and
// "torrent" describes a torrent file of the drive. "/lixianssp/" takes the
// message-encoded task JSON: "add_task_urls" makes one task per readable
// link, "add_task_bt" a folder task of the wanted files of a torrent the
// service knows.
void AddOfflineRoutes(FakeService &service);

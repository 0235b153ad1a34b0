#pragma once

#include "FakeUserRecord.h"

#include <QJsonObject>
#include <QString>

class FakeState;

// Link tasks of the offline-task host ("add_task_urls"): which links it can
// read (http, https and ftp addresses with a host, magnet links with a
// BitTorrent hash, ed2k file links, thunder links around one of those) and
// the task each becomes.
namespace FakeOfflineLinks {
// False for a link the service cannot read.
bool TaskOf(const QString &link, FakeOfflineTask *task);
// Adds the tasks of the request's "url[0]", "url[1]", ... into its
// "wp_path_id" (or the default folder): one result per link, in order, each
// {"state", "url", "info_hash" or "error_msg"}. A refusal of the whole
// request, for a wrong account or a used-up quota, comes back with its
// number in *errorCode and no results.
QJsonObject AddLinks(FakeState &state, qint64 userId, const QJsonObject &request, int *errorCode);
} // namespace FakeOfflineLinks

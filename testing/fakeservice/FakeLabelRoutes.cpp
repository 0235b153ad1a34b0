/*
 * Serves the account's label list: listing with a search and pages, adding several at once,
 * editing and deleting. The handlers work on the labels in the user's record, so a change shows in
 * the next listing; List alone works on a copy. Ids come from the record's nextLabelId counter,
 * which only moves forward here, so a deleted label's id is not given out again. Refusals carry
 * their text under "message".
 */
#include "FakeLabelRoutes.h"

#include "FakeRouteHelpers.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

using namespace FakeRouteHelpers;

namespace {
const QString kMessage = QStringLiteral("message");

QJsonObject LabelJson(const FakeLabel &label)
{
    return {{QStringLiteral("id"), QString::number(label.id)},
            {QStringLiteral("name"), label.name},
            {QStringLiteral("color"), label.color},
            {QStringLiteral("is_default"), label.isDefault ? 1 : 0},
            {QStringLiteral("create_time"), QString::number(label.createTime)}};
}

// The pointer leads into the given list, so Edit can write through it; it holds only until labels
// are added to or removed from that list.
FakeLabel *FindLabel(QList<FakeLabel> &labels, qint64 id)
{
    for (FakeLabel &label : labels) {
        if (label.id == id)
            return &label;
    }
    return nullptr;
}

// The label with the id `except` is left out of the comparison, so that Edit can change a label's
// colour while keeping its name.
bool NameTaken(const QList<FakeLabel> &labels, const QString &name, qint64 except)
{
    return std::any_of(labels.begin(), labels.end(), [&](const FakeLabel &label) {
        return label.name == name && label.id != except;
    });
}

QJsonObject List(FakeState &state, const FakeRequest &request)
{
    QList<FakeLabel> labels = state.Record(request.userId).labels;
    const QString keyword = request.params.value(QStringLiteral("keyword"));
    // An empty keyword is contained in every name, so a request without one keeps the whole list.
    labels.erase(
        std::remove_if(labels.begin(),
                       labels.end(),
                       [&](const FakeLabel &label) { return !label.name.contains(keyword); }),
        labels.end());
    // Newest first; the order of creation breaks ties.
    std::stable_sort(labels.begin(), labels.end(), [](const FakeLabel &a, const FakeLabel &b) {
        return a.createTime != b.createTime ? a.createTime > b.createTime : a.id > b.id;
    });
    const int offset = request.params.value(QStringLiteral("offset")).toInt();
    const int limit = request.params.value(QStringLiteral("limit"), QStringLiteral("20")).toInt();
    QJsonArray list;
    // "total" counts all matches, not the page. With 45 labels, offset 40 and limit 20 the page
    // holds 5 and the total stays 45; an offset past the end gives an empty page.
    for (const FakeLabel &label : labels.mid(offset, limit))
        list.append(LabelJson(label));
    return Success(
        QJsonObject{{QStringLiteral("list"), list}, {QStringLiteral("total"), labels.size()}});
}

// Each entry is "name\u0007colour".
QJsonObject AddMulti(FakeState &state, const FakeRequest &request)
{
    FakeUserRecord &record = state.Record(request.userId);
    // The key "name[]" repeats once per label, so its values are taken from the raw body, not from
    // the form.
    const QStringList entries = FormValues(request.plainBody, "name[]");
    if (entries.isEmpty())
        return Failure(kMessage, QStringLiteral("标签名不能为空"));
    QList<FakeLabel> added;
    for (const QString &entry : entries) {
        const QString name = entry.section(QChar(0x07), 0, 0).trimmed();
        if (name.isEmpty())
            return Failure(kMessage, QStringLiteral("标签名不能为空"));
        if (NameTaken(record.labels, name, 0) || NameTaken(added, name, 0))
            return Failure(kMessage, QStringLiteral("标签已存在"));
        // The colour is everything after the first separator, and empty when there is none. Id 0
        // is a placeholder until the whole request has passed.
        added.append(
            {0, name, entry.section(QChar(0x07), 1), false, QDateTime::currentSecsSinceEpoch()});
    }
    QJsonArray data;
    // Ids are handed out only now, so a refused request neither stores a label nor uses up a
    // number.
    for (FakeLabel &label : added) {
        label.id = record.nextLabelId++;
        record.labels.append(label);
        data.append(LabelJson(label));
    }
    return Success(data);
}

QJsonObject Edit(FakeState &state, const FakeRequest &request)
{
    QList<FakeLabel> &labels = state.Record(request.userId).labels;
    const qint64 id = request.form.value(QStringLiteral("id")).toLongLong();
    FakeLabel *label = FindLabel(labels, id);
    if (!label)
        return Failure(kMessage, QStringLiteral("标签不存在"));
    const QString name = request.form.value(QStringLiteral("name")).trimmed();
    if (name.isEmpty())
        return Failure(kMessage, QStringLiteral("标签名不能为空"));
    if (NameTaken(labels, name, id))
        return Failure(kMessage, QStringLiteral("标签已存在"));
    label->name = name;
    // The colour is always overwritten, so a request without one clears it. The creation time
    // stays, and with it the label's place in the listing.
    label->color = request.form.value(QStringLiteral("color"));
    return Success();
}

QJsonObject Delete(FakeState &state, const FakeRequest &request)
{
    QList<FakeLabel> &labels = state.Record(request.userId).labels;
    const qint64 id = request.form.value(QStringLiteral("id")).toLongLong();
    for (int i = 0; i < labels.size(); ++i) {
        if (labels[i].id == id) {
            labels.removeAt(i);
            return Success();
        }
    }
    return Failure(kMessage, QStringLiteral("标签不存在"));
}
} // namespace

void AddLabelRoutes(FakeService &service)
{
    service.AddRoute("GET", ApiLabel(), "/pc/label/list", StateRoute(service, List));
    service.AddRoute("POST", ApiLabel(), "/pc/label/add_multi", StateRoute(service, AddMulti));
    service.AddRoute("POST", ApiLabel(), "/pc/label/edit", StateRoute(service, Edit));
    service.AddRoute("POST", ApiLabel(), "/pc/label/delete", StateRoute(service, Delete));
}

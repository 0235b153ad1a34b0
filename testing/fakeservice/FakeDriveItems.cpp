/*
 * Works out what a listing says of a drive entry: its kind, marks, times, size, media figures,
 * thumbnail address and labels. Times, sizes and play lengths share one pattern: a value stored in
 * the entry's fields wins, and only without one is it derived from the id or the bytes. The media
 * functions branch on the kind, which rests on the name's extension and never on the content.
 * StampOpenTime is the one function that changes the entry it is given.
 */
#include "FakeDriveItems.h"

#include "FakeRouteHelpers.h"
#include "common/ServiceHosts.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {
// Byte rates a length is estimated with when an entry gives none: 128 kbit/s
// music, 1 Mbit/s video.
constexpr qint64 kMusicBytesPerSecond = 16000;
constexpr qint64 kVideoBytesPerSecond = 125000;
constexpr int kVideoDefinition = 2;

// A fixed start for the update times of entries that carry none, so that
// lists compare equal from run to run.
constexpr qint64 kFirstUpdate = 1700000000;

const QHash<QString, int> &KindsByExtension()
{
    // Filled once, on the first call, and shared afterwards. The keys must be lower case, since
    // Extension lowers the name's ending before the lookup.
    static const QHash<QString, int> kinds = [] {
        QHash<QString, int> map;
        const QList<QPair<int, QStringList>> groups{
            {1, {"doc", "docx", "pdf", "txt", "xls", "xlsx", "ppt", "pptx", "wps", "rtf", "md"}},
            {2, {"jpg", "jpeg", "png", "bmp", "gif", "webp", "heic", "tif", "tiff", "svg", "raw"}},
            {3, {"mp3", "flac", "wav", "aac", "m4a", "ogg", "ape", "wma"}},
            {4, {"mp4", "mkv", "avi", "mov", "flv", "ts", "wmv", "rmvb", "m4v", "webm"}},
            {5, {"zip", "rar", "7z", "gz", "tar", "bz2", "xz"}},
            {6, {"exe", "apk", "msi", "dmg", "ipa", "deb"}},
        };
        for (const auto &group : groups) {
            for (const QString &extension : group.second)
                map.insert(extension, group.first);
        }
        return map;
    }();
    return kinds;
}
} // namespace

QString FakeDriveItems::Extension(const QString &name)
{
    // "a.tar.gz" gives "gz", and a name that ends in a dot gives an empty text.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

int FakeDriveItems::Kind(const FakeEntry &entry)
{
    return entry.folder ? 0 : KindsByExtension().value(Extension(entry.name), 7);
}

bool FakeDriveItems::IsHidden(const FakeEntry &entry)
{
    // A missing field reads as 0, so an unmarked entry is visible; the number 1 and the text "1"
    // both hide it.
    return entry.fields.value(QStringLiteral("isp")).toInt() == 1;
}

bool FakeDriveItems::IsStarred(const FakeEntry &entry)
{
    return entry.fields.value(QStringLiteral("ism")).toInt() == 1;
}

bool FakeDriveItems::Listed(FakeState &state, qint64 userId, const FakeEntry &entry)
{
    return !IsHidden(entry) || state.Record(userId).profile.show == QStringLiteral("1");
}

void FakeDriveItems::StampOpenTime(FakeEntry *entry)
{
    entry->fields.insert(QStringLiteral("opt"), QDateTime::currentSecsSinceEpoch());
}

QString FakeDriveItems::UpdateTime(const FakeEntry &entry)
{
    const QVariant stored = entry.fields.value(QStringLiteral("uet"));
    // Derived times lie a minute apart in id order: entry 5 gets 1700000300, so a higher id looks
    // newer.
    return stored.isValid() ? stored.toString() : QString::number(kFirstUpdate + entry.id * 60);
}

qint64 FakeDriveItems::Size(const FakeEntry &entry)
{
    const QVariant stored = entry.fields.value(QStringLiteral("fs"));
    // Tests for presence, not for a value above 0, so a stored size of 0 is answered as 0 and not
    // replaced by the real one.
    if (stored.isValid())
        return stored.toLongLong();
    return entry.sourceFile.isEmpty() ? entry.content.size() : QFileInfo(entry.sourceFile).size();
}

int FakeDriveItems::PlayLength(const FakeEntry &entry)
{
    const int kind = Kind(entry);
    if (kind != 3 && kind != 4)
        return 0;
    const QVariant stored = entry.fields.value(QStringLiteral("play_long"));
    if (stored.isValid())
        return stored.toInt();
    const qint64 rate = kind == 3 ? kMusicBytesPerSecond : kVideoBytesPerSecond;
    // A video of 1,000,000 bytes gives 8 seconds. The lower bound keeps tiny files from a length
    // of 0, which would read as no media, and the upper one keeps the result within int.
    return int(qBound<qint64>(1, Size(entry) / rate, INT_MAX));
}

int FakeDriveItems::Definition(const FakeEntry &entry)
{
    return IsVideo(entry) ? kVideoDefinition : 0;
}

bool FakeDriveItems::IsVideo(const FakeEntry &entry)
{
    return Kind(entry) == 4;
}

QString FakeDriveItems::ThumbUrl(const FakeEntry &entry)
{
    if (Kind(entry) != 2)
        return QString();
    // The three texts go into one arg call, which fills all places in a single pass, so a percent
    // sign inside one of them is not taken for a place.
    return QStringLiteral("http://%1/thumb/%2_100?s=%3")
        .arg(ServiceHosts::Host("thumb"),
             FakeRouteHelpers::PickCodeOf(entry),
             FakeRouteHelpers::Sha1Of(entry).left(8));
}

QByteArray FakeDriveItems::Picture(int seed)
{
    QImage image(160, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 160, 120);
    // For seeds from 0 up both hues stay within 0 to 359: seed 10 gives 370 % 360 = 10 here and
    // 490 % 360 = 130 at the other end.
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 160, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 170));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(40 + seed % 80, 60), 18, 18);
    // Painting must be over before the image is encoded.
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return jpeg;
}

QJsonArray FakeDriveItems::Labels(const FakeUserRecord &record, const FakeEntry &entry)
{
    QJsonArray labels;
    // The result follows the order of the entry's ids. An id without a matching label in the
    // account is left out silently.
    for (const QVariant &id : entry.fields.value(QStringLiteral("labels")).toList()) {
        for (const FakeLabel &label : record.labels) {
            if (label.id != id.toLongLong())
                continue;
            labels.append(QJsonObject{{QStringLiteral("id"), QString::number(label.id)},
                                      {QStringLiteral("name"), label.name},
                                      {QStringLiteral("color"), label.color},
                                      {QStringLiteral("is_default"), label.isDefault ? 1 : 0}});
        }
    }
    return labels;
}

QJsonObject FakeDriveItems::Overlay(QJsonObject object, const FakeEntry &entry)
{
    // Only keys the object already has are replaced; a field under another key is not added.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (entry.fields.contains(it.key()))
            *it = QJsonValue::fromVariant(entry.fields.value(it.key()));
    }
    return object;
}

/*
 * Turns a subtitle file into timed cues and finds the text for a playback time. Load clears the
 * old state, picks a reader by the file's extension and lets it fill m_cues; GetText then searches
 * them, shifting each by m_offset. The .srt reader is strict, and a misplaced line or bad time
 * fails the whole file, while the .ass reader skips lines with too few fields. Since Load resets
 * the offset, an offset must be set after it.
 */
#include "Lyrics.h"

#include "common/Infor.h"
#include "common/Logger.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <limits>

namespace player {

namespace {
// Position text ("X1:… Y1:…") may follow the end time.
const QRegularExpression
    kTiming(QStringLiteral("^(\\d+:\\d+:\\d+,\\d+) --> (\\d+:\\d+:\\d+,\\d+)(\\s.*)?$"));

// A time past what an int of milliseconds holds, or before 0, is unreadable
// (-1) rather than wrapped to some other moment of the video.
int Milliseconds(qint64 hours, qint64 minutes, qint64 seconds, qint64 millis)
{
    // 1:02:03,450 gives 3723 seconds and so 3723450 ms. The largest time that fits is
    // 596:31:23,647; the sum is done in 64 bits so that the range check sees the true value.
    const qint64 ms = ((hours * 60 + minutes) * 60 + seconds) * 1000 + millis;
    return ms < 0 || ms > std::numeric_limits<int>::max() ? -1 : int(ms);
}

QString StripMarkup(QString text)
{
    // An opening bracket without its closing one matches nothing and stays, so a lone less-than
    // sign in the text survives.
    static const QRegularExpression braces(QStringLiteral("\\{[^\\{\\}]*\\}"));
    static const QRegularExpression tags(QStringLiteral("\\<[^\\<\\>]*\\>"));
    return text.remove(braces).remove(tags);
}
} // namespace

Lyrics *Lyrics::GetInstance()
{
    static Lyrics instance;
    return &instance;
}

void Lyrics::Load(const QString &path)
{
    Infor trace(LOG_INFO, "Lyrics::Load");
    m_cues.clear();
    m_loaded = false;
    m_path = path;
    m_offset = 0;
    const bool subRip = path.endsWith(QLatin1String(".srt"), Qt::CaseInsensitive);
    const bool subStation = path.endsWith(QLatin1String(".ass"), Qt::CaseInsensitive);
    if (!subRip && !subStation)
        return;
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&file);
    in.setCodec("UTF-8");
    if (subRip) {
        // Cues read before a failure stay in m_cues, but GetText returns nothing while m_loaded is
        // false.
        m_loaded = opened && ReadSubRip(in);
        if (!m_loaded)
            Logger::GetInstance()->Write(LOG_DEBUG, "!!! load %s failed", qPrintable(path));
    } else {
        if (opened)
            ReadSubStation(in);
        m_loaded = true;
    }
    Logger::GetInstance()->Write(LOG_DEBUG, "subtitle count:%d", int(m_cues.size()));
}

void Lyrics::Clear()
{
    m_cues.clear();
    m_loaded = false;
    m_path.clear();
    m_offset = 0;
    m_subtitleFileId.clear();
}

// Both ends count and the first match wins: with cues 1000 to 2000 and 2000 to 3000, time 2000
// shows the first. An offset of -500 shows that cue from 500 to 1500.
QString Lyrics::GetText(int ms) const
{
    if (!m_loaded)
        return QString();
    // In 64 bits: a late cue and a large sync offset from the service must not wrap.
    for (const Cue &cue : m_cues) {
        if (qint64(cue.start) + m_offset <= ms && ms <= qint64(cue.end) + m_offset)
            return cue.text;
    }
    return QString();
}

bool Lyrics::IsComplete(const Cue &cue)
{
    return cue.index >= 1 && cue.start >= 0 && cue.end >= cue.start && !cue.text.isEmpty();
}

// A cue may start at 0, a byte-order mark may open the file and a timing line
// may carry position text after its times: players write all three.
bool Lyrics::ReadSubRip(QTextStream &in)
{
    Cue cue;
    // A number is an index only at the start or after a blank line, so a spoken line such as 42
    // inside a cue stays text.
    bool expectIndex = true;
    bool firstLine = true;
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (firstLine && line.startsWith(QChar(0xfeff)))
            line.remove(0, 1);
        firstLine = false;
        line = line.trimmed();
        if (line.isEmpty()) {
            if (IsComplete(cue))
                m_cues.append(cue);
            cue = Cue();
            expectIndex = true;
            continue;
        }
        bool isNumber = false;
        const int number = line.toInt(&isNumber);
        if (expectIndex && isNumber && number > 0) {
            expectIndex = false;
            if (cue.index != -1) {
                if (!IsComplete(cue))
                    return false;
                m_cues.append(cue);
            }
            cue = Cue();
            cue.index = number;
            continue;
        }
        const QRegularExpressionMatch timing = kTiming.match(line);
        if (timing.hasMatch()) {
            if (!ReadSubRipTiming(timing, &cue))
                return false;
            continue;
        }
        // Text needs an index and times before it. A blank line resets the cue, so plain text that
        // follows one without a new index fails the load.
        if (cue.index < 0 || cue.start < 0 || cue.end < 0)
            return false;
        if (!cue.text.isEmpty())
            cue.text += QLatin1Char('\n');
        cue.text += StripMarkup(line);
    }
    // The last cue may have no blank line after it.
    if (IsComplete(cue))
        m_cues.append(cue);
    return true;
}

bool Lyrics::ReadSubRipTiming(const QRegularExpressionMatch &timing, Cue *cue)
{
    // A second timing line within one cue, or one without an index, fails the file.
    if (cue->index < 0 || cue->start >= 0 || cue->end >= 0)
        return false;
    const int start = SubRipTime(timing.captured(1));
    const int end = SubRipTime(timing.captured(2));
    // The second test also catches an unreadable end, as -1 is below every valid start.
    if (start < 0 || end < start)
        return false;
    cue->start = start;
    cue->end = end;
    return true;
}

int Lyrics::SubRipTime(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return -1;
    const QStringList clock = parts[0].split(QLatin1Char(':'));
    if (clock.size() != 3)
        return -1;
    bool ok[4] = {};
    const int hours = clock[0].toInt(&ok[0]);
    const int minutes = clock[1].toInt(&ok[1]);
    const int seconds = clock[2].toInt(&ok[2]);
    const int millis = parts[1].toInt(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
        return -1;
    return Milliseconds(hours, minutes, seconds, millis);
}

void Lyrics::ReadSubStation(QTextStream &in)
{
    bool inEvents = false;
    int index = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!inEvents) {
            inEvents = line.trimmed() == QLatin1String("[Events]");
            continue;
        }
        if (line.isEmpty())
            continue;
        const QStringList head = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (head.size() < 2 || head[0] == QLatin1String("Format"))
            continue;
        // Only the first colon ends the line's head; later ones belong to the times or the text.
        const QStringList fields
            = line.mid(line.indexOf(QLatin1Char(':')) + 1).split(QLatin1Char(','));
        if (fields.size() < 10)
            continue;
        Cue cue;
        cue.index = ++index;
        cue.start = SubStationTime(fields[1].trimmed());
        cue.end = SubStationTime(fields[2].trimmed());
        // The text is the tenth field and may itself contain commas, so fields 9 onward are joined
        // again and "Hello, world" comes back whole.
        cue.text = fields.mid(9).join(QLatin1Char(','));
        if (!cue.text.isEmpty()) {
            static const QRegularExpression braces(QStringLiteral("\\{[^\\{\\}]*\\}"));
            cue.text.remove(braces);
            cue.text.replace(QLatin1String("\\N"), QLatin1String("\n"));
        }
        m_cues.append(cue);
    }
}

// The part after the point counts hundredths: 0:01:02.50 gives 62000 + 50 * 10 = 62500 ms.
int Lyrics::SubStationTime(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return -1;
    const QStringList clock = parts[0].split(QLatin1Char(':'));
    if (clock.size() != 3)
        return -1;
    return Milliseconds(
        clock[0].toInt(), clock[1].toInt(), clock[2].toInt(), qint64(parts[1].toInt()) * 10);
}

} // namespace player

/*
 * Parses bencoded torrent files into a name, info hash and file list, and writes small ones.
 * FakeTorrentFile::Read lets Reader turn the whole text into a tree of Value nodes and then picks
 * members from it by key and type. Each node remembers its place in the text, because the info
 * hash is taken over the original bytes. Write does not use the tree; it joins the text directly
 * from Text and Number.
 */
#include "FakeTorrentFile.h"

#include <QCryptographicHash>

#include <map>
#include <vector>

namespace {
const QString kPadPrefix = QStringLiteral("_____padding_file_");
// Read and ReadContainer call each other once per nesting level, so without a limit a long run of
// "l" characters could exhaust the stack.
constexpr int kMaxDepth = 32;

// One bencoded value; only what a metainfo file needs.
struct Value
{
    enum Type { Invalid, Integer, Bytes, List, Dict } type = Invalid;
    qint64 integer = 0;
    QByteArray bytes;
    std::vector<Value> list;
    std::map<QByteArray, Value> dict;
    // Where the value lies in the text, to hash "info" as it was written.
    int begin = 0;
    // One past the value's last character, so the value is end - begin characters long.
    int end = 0;
};

// A recursive parser with one cursor, m_at, which each successful read leaves just past its value.
// After a failure the cursor and the output may be half-way, so neither is to be used. The text is
// held by reference and must outlive the reader.
class Reader
{
public:
    explicit Reader(const QByteArray &text)
        : m_text(text)
    {}

    // The text must be exactly one value: "i1e" passes, "i1ex" fails on the leftover character.
    bool ReadAll(Value *out) { return Read(out, 0) && m_at == m_text.size(); }

private:
    bool Read(Value *out, int depth)
    {
        if (depth > kMaxDepth || m_at >= m_text.size())
            return false;
        out->begin = m_at;
        const char c = m_text.at(m_at);
        bool ok = false;
        if (c == 'i')
            ok = ReadInteger(out);
        else if (c >= '0' && c <= '9')
            ok = ReadBytes(out);
        else if (c == 'l' || c == 'd')
            ok = ReadContainer(out, depth, c == 'd');
        out->end = m_at;
        return ok;
    }

    bool ReadInteger(Value *out)
    {
        // In "i42e" read from position 0 the "e" is at 3, so two characters from position 1 are
        // converted and the cursor moves to 4. "ie" fails, as an empty text is no number.
        const int close = m_text.indexOf('e', m_at);
        if (close < 0)
            return false;
        bool ok = false;
        out->integer = m_text.mid(m_at + 1, close - m_at - 1).toLongLong(&ok);
        out->type = Value::Integer;
        m_at = close + 1;
        return ok;
    }

    bool ReadBytes(Value *out)
    {
        const int colon = m_text.indexOf(':', m_at);
        if (colon < 0)
            return false;
        bool ok = false;
        const qint64 length = m_text.mid(m_at, colon - m_at).toLongLong(&ok);
        // The length is held against what remains after the colon before it is cut down to int, so
        // a huge one cannot overflow. For "4:spam" that is 6 - 1 - 1 = 4, which just fits.
        if (!ok || length < 0 || length > m_text.size() - colon - 1)
            return false;
        out->type = Value::Bytes;
        out->bytes = m_text.mid(colon + 1, int(length));
        m_at = colon + 1 + int(length);
        return true;
    }

    bool ReadContainer(Value *out, int depth, bool dict)
    {
        out->type = dict ? Value::Dict : Value::List;
        ++m_at;
        while (m_at < m_text.size() && m_text.at(m_at) != 'e') {
            Value item;
            if (!Read(&item, depth + 1))
                return false;
            if (!dict) {
                out->list.push_back(item);
                continue;
            }
            // In a dictionary the item just read is the key and must be a byte string, with its
            // value right behind it. "d1:ae" fails because "e" starts no value. A repeated key
            // keeps its last value.
            Value entry;
            if (item.type != Value::Bytes || !Read(&entry, depth + 1))
                return false;
            out->dict[item.bytes] = entry;
        }
        // The loop also stops when the text runs out; a container without its closing "e" is
        // refused here.
        if (m_at >= m_text.size())
            return false;
        ++m_at;
        return true;
    }

    const QByteArray &m_text;
    int m_at = 0;
};

// Gives an Invalid value for a missing key, and also when the value asked is no dictionary, since
// its map is then empty. One type check at the caller thus covers both absent and mistyped
// members.
Value Member(const Value &dict, const char *key)
{
    const auto it = dict.dict.find(QByteArray(key));
    return it == dict.dict.end() ? Value() : it->second;
}

bool ReadFile(const Value &file, const QString &torrentName, int index, FakeOfflineFile *out)
{
    const Value length = Member(file, "length");
    const Value path = Member(file, "path");
    if (length.type != Value::Integer || length.integer < 0 || path.type != Value::List
        || path.list.empty()) {
        return false;
    }
    QStringList parts;
    for (const Value &part : path.list) {
        if (part.type != Value::Bytes)
            return false;
        parts.append(QString::fromUtf8(part.bytes));
    }
    // A missing "attr" has empty bytes and so marks nothing. last() needs the check above that the
    // path list is not empty.
    const bool pad
        = Member(file, "attr").bytes.contains('p') || parts.last().startsWith(kPadPrefix);
    out->size = length.integer;
    out->wanted = pad ? 0 : 1;
    // A pad file loses its folders and own name: index 3 becomes "_____padding_file_3_". Another
    // file "b.txt" in folder "a" of torrent "T" becomes "T/a/b.txt".
    out->path = pad ? kPadPrefix + QString::number(index) + QLatin1Char('_')
                    : torrentName + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    return true;
}

// The prefix counts bytes, not characters, so text has to be converted to UTF-8 before it comes
// here.
QByteArray Text(const QByteArray &bytes)
{
    return QByteArray::number(bytes.size()) + ':' + bytes;
}

QByteArray Number(qint64 value)
{
    return 'i' + QByteArray::number(value) + 'e';
}
} // namespace

bool FakeTorrentFile::Read(const QByteArray &content, FakeTorrent *out)
{
    Value top;
    if (!Reader(content).ReadAll(&top) || top.type != Value::Dict)
        return false;
    const Value info = Member(top, "info");
    const Value name = Member(info, "name");
    if (info.type != Value::Dict || name.type != Value::Bytes || name.bytes.isEmpty())
        return false;
    out->name = QString::fromUtf8(name.bytes);
    // The slice from the original text is hashed, since encoding the tree again could change the
    // key order or number spelling and with it the hash.
    out->infoHash = QString::fromLatin1(
        QCryptographicHash::hash(content.mid(info.begin, info.end - info.begin),
                                 QCryptographicHash::Sha1)
            .toHex());
    out->files.clear();
    const Value length = Member(info, "length");
    // A length directly in "info" means a single-file torrent, whose path is the bare name without
    // a folder. A negative length counts as 0.
    if (length.type == Value::Integer) {
        out->files.append({out->name, qMax<qint64>(0, length.integer), 1});
        return true;
    }
    const Value files = Member(info, "files");
    if (files.type != Value::List || files.list.empty())
        return false;
    // One bad file refuses the whole torrent. By then out already holds the name, the hash and
    // earlier files, so use it only after a true result.
    for (size_t i = 0; i < files.list.size(); ++i) {
        FakeOfflineFile file;
        if (files.list.at(i).type != Value::Dict
            || !ReadFile(files.list.at(i), out->name, int(i), &file)) {
            return false;
        }
        out->files.append(file);
    }
    return true;
}

QByteArray FakeTorrentFile::Write(const QString &name, const QList<FakeOfflineFile> &files)
{
    QByteArray list = "l";
    for (const FakeOfflineFile &file : files) {
        QByteArray path = "l";
        for (const QString &part : file.path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            path += Text(part.toUtf8());
        path += 'e';
        // Keys are written in sorted order, as bencoding demands, so "attr" has to come before
        // "length" and "path".
        const bool pad = file.path.startsWith(kPadPrefix);
        list += 'd' + (pad ? Text("attr") + Text("p") : QByteArray()) + Text("length")
                + Number(file.size) + Text("path") + path + 'e';
    }
    list += 'e';
    const QByteArray info = 'd' + Text("files") + list + Text("name") + Text(name.toUtf8())
                            + Text("piece length") + Number(16384) + Text("pieces")
                            + Text(QByteArray(20, '\0')) + 'e';
    return 'd' + Text("announce") + Text("http://tracker.example/announce") + Text("info") + info
           + 'e';
}

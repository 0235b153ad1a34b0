/*
 * Tests the product sources under a root against a table of folders and gathers what breaks it in
 * one list. The constructor expands the rows into m_reach, the set of layers each folder may
 * include. Run then checks the table itself, the files in sorted order, and last the table's
 * edges, which need the uses gathered from all files. Each file is matched to its row, read, and
 * its text handed to one check after another.
 */
#include "LayerCheck.h"

#include "ByNameCalls.h"
#include "ElementStatusWrites.h"
#include "SourceCode.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {
const QStringList kTestFolders = {"tests", "testing", "bench", "fuzz"};
const QStringList kSourceFilters = {"*.h", "*.hpp", "*.c", "*.cc", "*.cpp"};
// The client's exchanges go through Requester::Send, which keeps its rules in one place.
const QString kExchangeHeader = QStringLiteral("client/api/CRequestHttps.h");
const QString kApiLayer = QStringLiteral("client/api");
// The one owner of the transfer statuses and the rules that move them.
const QString kRecordsLayer = QStringLiteral("client/records");
// The Linux layer stands on the system alone: none of its rows names a folder of ours.
const QString kGroundFloor = QStringLiteral("platform");

QString TopFolder(const QString &relative)
{
    return relative.section(QLatin1Char('/'), 0, 0);
}

// Whether path is folder itself or lies below it, compared by whole names.
bool IsWithin(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}
} // namespace

LayerCheck::LayerCheck(QString root, QList<LayerRule> rules, QList<CallRule> callRules)
    : m_root(QDir(root).absolutePath())
    , m_rules(std::move(rules))
    , m_callRules(std::move(callRules))
{
    // One pass is enough because rows stand bottom to top: what a row names must already be in
    // m_reach. With common on platform/ecVyn and platform/crashreport, common reaches three
    // folders including itself, and common/widgets on common reaches four. A name not yet inserted
    // yields an empty set, so the row does not reach even that folder; CheckTable reports such a
    // row.
    for (const LayerRule &rule : qAsConst(m_rules)) {
        QSet<QString> reach{rule.folder};
        for (const QString &below : rule.below)
            reach += m_reach.value(below);
        m_reach.insert(rule.folder, reach);
        m_topFolders.insert(TopFolder(rule.folder));
    }
    // Test folders have no rows of their own, but an include such as "tests/X.h" must still
    // resolve from the root, so that CheckIncludes refuses it instead of taking it for a path
    // beside the file.
    for (const QString &folder : kTestFolders)
        m_topFolders.insert(folder);
}

QList<LayerViolation> LayerCheck::Run() const
{
    QList<LayerViolation> violations;
    CheckTable(&violations);
    m_filesChecked = 0;
    const QDir rootDir(m_root);
    QDirIterator it(m_root, kSourceFilters, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) {
        const QString relative = rootDir.relativeFilePath(it.next());
        // Build folders and hidden ones hold generated or foreign files.
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1Char('.'))
            || IsTestCode(relative))
            continue;
        files.append(relative);
    }
    files.sort();
    Uses uses;
    for (const QString &relative : qAsConst(files))
        CheckFile(relative, &uses, &violations);
    // Has to follow the loop: an edge is known to be unused only once every file has added its
    // includes.
    CheckEdges(uses, &violations);
    return violations;
}

void LayerCheck::CheckTable(QList<LayerViolation> *out) const
{
    QSet<QString> seen;
    for (const LayerRule &rule : m_rules) {
        for (const QString &below : rule.below) {
            if (!seen.contains(below)) {
                out->append({QString(),
                             0,
                             QStringLiteral("layer table: %1 stands on %2, which is not a row "
                                            "below it")
                                 .arg(rule.folder, below)});
            }
        }
        if (IsWithin(rule.folder, kGroundFloor) && !rule.below.isEmpty()) {
            out->append(
                {QString(),
                 0,
                 QStringLiteral("layer table: %1 stands on %2; %3 includes none of ours")
                     .arg(rule.folder, rule.below.join(QStringLiteral(", ")), kGroundFloor)});
        }
        // Added after the row's own names are checked, so a row naming itself is reported just
        // like one naming a later or unknown row.
        seen.insert(rule.folder);
    }
}

void LayerCheck::CheckEdges(const Uses &uses, QList<LayerViolation> *out) const
{
    // A folder not in the tree yet keeps its row; once it has files, each edge must be real.
    for (const LayerRule &rule : m_rules) {
        if (!uses.contains(rule.folder))
            continue;
        // Holds direct includes only. A client/api file including a header of client/records
        // records that folder, not client/core, so the edge from client/api to client/core still
        // needs an include of its own.
        const QSet<QString> used = uses.value(rule.folder);
        for (const QString &below : rule.below) {
            if (!used.contains(below)) {
                out->append({QString(),
                             0,
                             QStringLiteral("layer table: %1 stands on %2, but none of its files "
                                            "includes it")
                                 .arg(rule.folder, below)});
            }
        }
    }
}

void LayerCheck::CheckFile(const QString &relative, Uses *uses, QList<LayerViolation> *out) const
{
    // Counted before the early returns, so files without a row and unreadable ones are included.
    ++m_filesChecked;
    const QString layer = LayerOf(relative);
    if (layer.isEmpty()) {
        out->append({relative,
                     0,
                     QStringLiteral("%1 has no row in the layer table")
                         .arg(relative.section(QLatin1Char('/'), 0, -2))});
        return;
    }
    QFile file(m_root + QLatin1Char('/') + relative);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        out->append({relative, 0, QStringLiteral("cannot be read")});
        return;
    }
    const QString source = QString::fromUtf8(file.readAll());
    CheckIncludes(relative, layer, source, uses, out);
    CheckByNameCalls(relative, source, out);
    CheckCalls(relative, source, out);
    CheckStatusWrites(relative, source, out);
}

void LayerCheck::CheckIncludes(const QString &relative,
                               const QString &layer,
                               const QString &source,
                               Uses *uses,
                               QList<LayerViolation> *out) const
{
    // Anchored at the line's start, so an include behind // is not matched. The raw source is
    // searched because the quoted path is itself a literal.
    static const QRegularExpression include(
        QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    const QString folder = relative.section(QLatin1Char('/'), 0, -2);
    const QSet<QString> reach = m_reach.value(layer);
    // operator[] creates the entry even for a file without includes; CheckEdges takes the entry as
    // the sign that the folder has files.
    QSet<QString> &used = (*uses)[layer];
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int number = 1; number <= lines.size(); ++number) {
        const QRegularExpressionMatch match = include.match(lines.at(number - 1));
        if (!match.hasMatch())
            continue;
        const QString target = Resolve(folder, match.captured(1).at(0), match.captured(2));
        if (target.isEmpty())
            continue;
        const QString targetLayer = LayerOf(target);
        // A target under no row is refused too. A layer's reach contains itself, so includes
        // within the folder pass, but they are not recorded as uses.
        const bool allowed
            = !targetLayer.isEmpty() && !IsTestCode(target) && reach.contains(targetLayer);
        if (allowed && targetLayer != layer)
            used.insert(targetLayer);
        // The exchange rule is asked only of includes the table allows, so one line gives at most
        // one violation. client/transfer reaches client/api, for instance, and is still reported
        // for this header.
        if (!allowed)
            out->append(
                {relative, number, QStringLiteral("%1 may not include %2").arg(layer, target)});
        else if (target == kExchangeHeader && layer != kApiLayer)
            out->append({relative,
                         number,
                         QStringLiteral("%1 builds its own exchange; send through "
                                        "Requester::Send")
                             .arg(layer)});
    }
}

void LayerCheck::CheckByNameCalls(const QString &relative,
                                  const QString &source,
                                  QList<LayerViolation> *out)
{
    // A method named by a string fails silently once renamed.
    for (const ByNameCall &call : FindByNameCalls(source)) {
        out->append({relative,
                     call.line,
                     QStringLiteral("invokeMethod names %1 by a string; call it through a type")
                         .arg(call.method)});
    }
}

void LayerCheck::CheckCalls(const QString &relative,
                            const QString &source,
                            QList<LayerViolation> *out) const
{
    // Filled at the first rule that applies and shared by later ones, so files under no call rule
    // skip the work.
    QString code;
    for (const CallRule &rule : m_callRules) {
        // A plain prefix, not a folder as in IsWithin: client/browser/FileSystemUI covers both
        // FileSystemUI.cpp and FileSystemUI.h.
        if (!relative.startsWith(rule.prefix))
            continue;
        if (code.isEmpty())
            code = SourceCode::CodeOnly(source);
        for (const QString &name : rule.classes) {
            const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(name));
            QRegularExpressionMatchIterator it = word.globalMatch(code);
            while (it.hasNext()) {
                // The offset was found in code but is looked up in source, which relies on
                // CodeOnly keeping positions.
                out->append({relative,
                             SourceCode::LineOf(source, it.next().capturedStart()),
                             QStringLiteral("%1 may not use %2").arg(rule.prefix, name)});
            }
        }
    }
}

void LayerCheck::CheckStatusWrites(const QString &relative,
                                   const QString &source,
                                   QList<LayerViolation> *out) const
{
    if (IsWithin(relative, kRecordsLayer))
        return;
    // Stays empty for a .h file, which holds its own declarations, and when no header can be
    // opened; the source is then judged alone. Otherwise only the last extension is replaced:
    // client/api/A.cpp looks for client/api/A.h.
    QString header;
    if (!relative.endsWith(QLatin1String(".h"))) {
        QFile file(m_root + QLatin1Char('/') + relative.section(QLatin1Char('.'), 0, -2)
                   + QStringLiteral(".h"));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            header = QString::fromUtf8(file.readAll());
    }
    for (const ElementStatusWrite &write : FindElementStatusWrites(source, header)) {
        out->append({relative,
                     write.line,
                     QStringLiteral("%1 sets an element status by hand; move it through "
                                    "TransferLifecycle")
                         .arg(write.text)});
    }
}

QString LayerCheck::Resolve(const QString &fileFolder, QChar quote, const QString &path) const
{
    // A path starting with a known top folder counts from the root, whichever quotes it has.
    if (m_topFolders.contains(TopFolder(path)))
        return QDir::cleanPath(path);
    // <...> names a header outside the tree; "..." is looked for beside the file first.
    if (quote != QLatin1Char('"'))
        return QString();
    // From client/api, "../records/A.h" becomes client/records/A.h. Whether the file exists is not
    // tested, so a quoted name found nowhere in the tree counts as the includer's own folder and
    // passes.
    const QString beside = QDir::cleanPath(fileFolder + QLatin1Char('/') + path);
    return beside.startsWith(QLatin1String("../")) ? QString() : beside;
}

QString LayerCheck::LayerOf(const QString &relative) const
{
    // Rows may nest: player/engine/A.h lies in both player and player/engine, and the longer one
    // decides, whatever the row order. Empty means no row contains the path.
    QString best;
    for (const LayerRule &rule : m_rules) {
        if (IsWithin(relative, rule.folder) && rule.folder.size() > best.size())
            best = rule.folder;
    }
    return best;
}

bool LayerCheck::IsTestCode(const QString &relative)
{
    return kTestFolders.contains(TopFolder(relative));
}

#include "ElementStatusWrites.h"

#include "SourceCode.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {
// A find with the span of code it covers, to tell one write found twice.
struct Found
{
    int start = 0;
    int end = 0;
};

// What a source declares to hold elements: single ones, and lists of them
// besides a task's own three.
struct Declared
{
    QSet<QString> elements;
    QSet<QString> lists{
        QStringLiteral("pending"), QStringLiteral("failed"), QStringLiteral("finished")};
};

// The code just before from, blanks skipped, ends in a comparison or a case
// label; a shift (<<, >>) and an arrow are not comparisons.
bool ComparedBefore(const QString &code, int from)
{
    static const QRegularExpression compared(
        QStringLiteral(R"((==|!=|<=|>=|(?<![<>-])[<>]|\bcase)$)"));
    int end = from;
    while (end > 0 && code.at(end - 1).isSpace())
        --end;
    const int start = qMax(0, end - 8);
    return compared.match(code.mid(start, end - start)).hasMatch();
}

// The code from on, blanks skipped, starts with a comparison.
bool ComparedAfter(const QString &code, int from)
{
    static const QRegularExpression compared(QStringLiteral(R"(^(==|!=|<=|>=|<(?!<)|>(?!>)))"));
    int start = from;
    while (start < code.size() && code.at(start).isSpace())
        ++start;
    return compared.match(code.mid(start, 2)).hasMatch();
}

bool NamesElement(const QString &name)
{
    static const QRegularExpression element(QStringLiteral("[Ee]lement"));
    return element.match(name).hasMatch();
}

// Where the element the code names just before end starts, or -1 when what
// ends there is not known to be an element: a name, an indexed list, or a
// list's first or last.
int ElementStart(const QString &code, int end, const Declared &declared)
{
    static const QRegularExpression ofList(QStringLiteral(
        R"((\w+)\s*(?:\[[^\[\]\n]*\]|(?:\.|->)\s*(?:first|last|front|back)\s*\(\s*\))\s*$)"));
    static const QRegularExpression name(QStringLiteral(R"((\w+)\s*$)"));
    const int from = qMax(0, end - 200);
    const QString before = code.mid(from, end - from);
    QRegularExpressionMatch match = ofList.match(before);
    if (match.hasMatch()) {
        const QString list = match.captured(1);
        return NamesElement(list) || declared.lists.contains(list) ? from + match.capturedStart()
                                                                   : -1;
    }
    match = name.match(before);
    if (match.hasMatch()) {
        const QString single = match.captured(1);
        return NamesElement(single) || declared.elements.contains(single)
                   ? from + match.capturedStart()
                   : -1;
    }
    return -1;
}

// Whether the code just before end names a list of elements.
bool EndsInList(const QString &code, int end, const Declared &declared)
{
    static const QRegularExpression name(QStringLiteral(R"((\w+)\s*$)"));
    const int from = qMax(0, end - 200);
    const QRegularExpressionMatch match = name.match(code.mid(from, end - from));
    return match.hasMatch()
           && (NamesElement(match.captured(1)) || declared.lists.contains(match.captured(1)));
}

// The index where the expression starting at from ends: the first ';' or ','
// outside brackets, or the bracket that closes around it.
int ExpressionEnd(const QString &code, int from)
{
    int depth = 0;
    for (int i = from; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
            --depth;
        if (depth < 0 || (depth == 0 && (c == QLatin1Char(';') || c == QLatin1Char(','))))
            return i;
    }
    return code.size();
}

void Declare(const QString &code, Declared *declared)
{
    static const QRegularExpression list(QStringLiteral(
        R"(\b(?:QList|QVector|QQueue|std::vector)\s*<\s*TransferElementInfo\s*>\s*(?:const\b\s*)?[*&]*\s*(\w+))"));
    static const QRegularExpression single(QStringLiteral(
        R"(\bTransferElementInfo\s*(?:const\b\s*)?[*&]*\s*(?:const\b\s*)?[*&]*\s*(\w+))"));
    static const QRegularExpression fromList(
        QStringLiteral(R"(\bfor\s*\(\s*(?:const\s+)?auto\s*[*&]*\s*(\w+)\s*:)"));
    static const QRegularExpression fromElement(
        QStringLiteral(R"(\bauto\s*[*&]*\s*(\w+)\s*=\s*&?)"));
    QRegularExpressionMatchIterator it = list.globalMatch(code);
    while (it.hasNext())
        declared->lists.insert(it.next().captured(1));
    it = single.globalMatch(code);
    while (it.hasNext())
        declared->elements.insert(it.next().captured(1));
    it = fromList.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int end = ExpressionEnd(code, match.capturedEnd());
        if (EndsInList(code, end, *declared))
            declared->elements.insert(match.captured(1));
    }
    it = fromElement.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int end = ExpressionEnd(code, match.capturedEnd());
        if (ElementStart(code, end, *declared) >= 0)
            declared->elements.insert(match.captured(1));
    }
}

// A status taken from another record: a stored row's column, another
// record's status, or what the lifecycle returns.
bool IsCopied(const QString &value)
{
    static const QRegularExpression column(
        QStringLiteral(R"(^\w+\s*(?:\.|->)\s*Int\s*\(\s*\d+\s*\)$)"));
    static const QRegularExpression status(
        QStringLiteral(R"(^(?:\w+\s*(?:\(\s*\)|\[[^\[\]]*\])?\s*(?:\.|->)\s*)+status$)"));
    static const QRegularExpression lifecycle(
        QStringLiteral(R"(^TransferLifecycle\s*::\s*\w+\s*\()"));
    if (column.match(value).hasMatch() || status.match(value).hasMatch())
        return true;
    const QRegularExpressionMatch call = lifecycle.match(value);
    return call.hasMatch()
           && SourceCode::ClosingBracket(value, call.capturedEnd() - 1) == value.size() - 1;
}

void AddConstants(const QString &source,
                  const QString &code,
                  QList<Found> *spans,
                  QList<ElementStatusWrite> *found)
{
    static const QRegularExpression constant(QStringLiteral(R"(\bELEMENT_STATUS_\w+)"));
    QRegularExpressionMatchIterator it = constant.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int start = match.capturedStart();
        if (ComparedBefore(code, start) || ComparedAfter(code, match.capturedEnd()))
            continue;
        spans->append({start, match.capturedEnd()});
        found->append({SourceCode::LineOf(source, start), match.captured()});
    }
}

void AddAssignments(const QString &source,
                    const QString &code,
                    const Declared &declared,
                    const QList<Found> &constants,
                    QList<ElementStatusWrite> *found)
{
    static const QRegularExpression assignment(QStringLiteral(R"((?:\.|->)\s*status\s*=(?!=))"));
    QRegularExpressionMatchIterator it = assignment.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int start = ElementStart(code, match.capturedStart(), declared);
        if (start < 0)
            continue;
        const int valueStart = match.capturedEnd();
        const int valueEnd = ExpressionEnd(code, valueStart);
        if (IsCopied(code.mid(valueStart, valueEnd - valueStart).trimmed()))
            continue;
        // A constant of the element's own kind is found already.
        const bool seen = std::any_of(constants.begin(), constants.end(), [&](const Found &c) {
            return c.start >= valueStart && c.end <= valueEnd;
        });
        if (!seen) {
            found->append(
                {SourceCode::LineOf(source, start), source.mid(start, valueEnd - start).trimmed()});
        }
    }
}
} // namespace

QList<ElementStatusWrite> FindElementStatusWrites(const QString &source,
                                                  const QString &declarations)
{
    const QString code = SourceCode::CodeOnly(source);
    Declared declared;
    Declare(SourceCode::CodeOnly(declarations), &declared);
    Declare(code, &declared);
    QList<Found> constants;
    QList<ElementStatusWrite> found;
    AddConstants(source, code, &constants, &found);
    AddAssignments(source, code, declared, constants, &found);
    std::stable_sort(
        found.begin(), found.end(), [](const auto &a, const auto &b) { return a.line < b.line; });
    return found;
}

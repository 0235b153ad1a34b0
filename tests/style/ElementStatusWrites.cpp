#include "ElementStatusWrites.h"

#include "SourceCode.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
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

void AddMatches(const QString &source,
                const QString &code,
                const QRegularExpression &pattern,
                bool skipCompared,
                QList<ElementStatusWrite> *found)
{
    QRegularExpressionMatchIterator it = pattern.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int start = match.capturedStart();
        if (skipCompared
            && (ComparedBefore(code, start) || ComparedAfter(code, match.capturedEnd())))
            continue;
        found->append(
            {SourceCode::LineOf(source, start), source.mid(start, match.capturedLength())});
    }
}
} // namespace

QList<ElementStatusWrite> FindElementStatusWrites(const QString &source)
{
    static const QRegularExpression value(QStringLiteral(R"(\bELEMENT_STATUS_\w+)"));
    static const QRegularExpression number(
        QStringLiteral(R"(\b\w*[Ee]lement\w*(\[[^\]\n]*\])?\s*(\.|->)\s*status\s*=\s*-?\d+)"));
    const QString code = SourceCode::CodeOnly(source);
    QList<ElementStatusWrite> found;
    AddMatches(source, code, value, true, &found);
    AddMatches(source, code, number, false, &found);
    std::stable_sort(
        found.begin(), found.end(), [](const auto &a, const auto &b) { return a.line < b.line; });
    return found;
}

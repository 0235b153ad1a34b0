/*
 * Searches the code with comments and literals masked, then reads each method name from the source
 * at the same position, so CodeOnly must keep every offset unchanged.
 */
#include "ByNameCalls.h"

#include "SourceCode.h"

#include <QRegularExpression>

using SourceCode::ArgumentEnd;
using SourceCode::CodeOnly;
using SourceCode::LiteralEnd;

QList<ByNameCall> FindByNameCalls(const QString &source)
{
    static const QRegularExpression call(QStringLiteral(R"(\binvokeMethod\s*\()"));
    const QString code = CodeOnly(source);
    QList<ByNameCall> calls;
    QRegularExpressionMatchIterator it = call.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int comma = ArgumentEnd(code, match.capturedEnd());
        if (comma < 0)
            continue;
        int second = comma + 1;
        while (second < code.size() && code.at(second).isSpace())
            ++second;
        if (second >= code.size() || code.at(second) != QLatin1Char('"'))
            continue;
        const int end = LiteralEnd(source, second);
        // LiteralEnd gives the index after the closing quote: for "ab" at 10 it is 14, and 14 - 10
        // - 2 leaves two characters.
        calls.append({SourceCode::LineOf(source, match.capturedStart()),
                      source.mid(second + 1, end - second - 2)});
    }
    return calls;
}

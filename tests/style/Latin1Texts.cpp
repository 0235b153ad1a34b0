/*
 * Finds the calls in a copy of the source reduced to code, then judges the text cut from the
 * source itself. Both steps share offsets, so CodeOnly has to keep every character's position.
 */
#include "Latin1Texts.h"

#include "SourceCode.h"

#include <QRegularExpression>

namespace {
bool HasNonAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return true;
    }
    return false;
}
} // namespace

QList<Latin1Misuse> FindNonAsciiLatin1(const QString &source)
{
    static const QRegularExpression call(QStringLiteral(R"(\bQLatin1(String|Char)\s*[({])"));
    const QString code = SourceCode::CodeOnly(source);
    QList<Latin1Misuse> found;
    QRegularExpressionMatchIterator it = call.globalMatch(code);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // The match ends with the opening bracket: for QLatin1Char('x') at 0, capturedEnd() is 12,
        // the bracket is at 11 and its partner at 15, so 16 characters are cut.
        const int close = SourceCode::ClosingBracket(code, match.capturedEnd() - 1);
        if (close < 0)
            continue;
        const QString written
            = source.mid(match.capturedStart(), close + 1 - match.capturedStart());
        if (HasNonAscii(written))
            found.append({SourceCode::LineOf(source, match.capturedStart()), written});
    }
    return found;
}

#include "ByNameCalls.h"

#include <QRegularExpression>

namespace {
// Where a raw string literal R"delim( ... )delim" that opens at quote ends
// (the index after its closing quote), or -1 when quote opens no raw literal.
int RawLiteralEnd(const QString &text, int quote)
{
    if (quote == 0 || text.at(quote - 1) != QLatin1Char('R'))
        return -1;
    const int open = text.indexOf(QLatin1Char('('), quote);
    if (open < 0)
        return -1;
    const QString close
        = QLatin1Char(')') + text.mid(quote + 1, open - quote - 1) + QLatin1Char('"');
    const int end = text.indexOf(close, open);
    return end < 0 ? text.size() : end + close.size();
}

// The index after the literal that opens at quote ('"' or '\'').
int LiteralEnd(const QString &text, int quote)
{
    const int raw = text.at(quote) == QLatin1Char('"') ? RawLiteralEnd(text, quote) : -1;
    if (raw >= 0)
        return raw;
    const QChar mark = text.at(quote);
    int i = quote + 1;
    while (i < text.size() && text.at(i) != mark && text.at(i) != QLatin1Char('\n'))
        i += text.at(i) == QLatin1Char('\\') ? 2 : 1;
    return qMin(i + 1, text.size());
}

void Blank(QString *text, int from, int to)
{
    for (int i = from; i < to; ++i) {
        if (text->at(i) != QLatin1Char('\n'))
            (*text)[i] = QLatin1Char(' ');
    }
}

// The source with comments and the insides of literals blanked, every
// character and line break in its place, so that indexes match the source.
QString CodeOnly(const QString &source)
{
    QString code = source;
    int i = 0;
    while (i < code.size()) {
        const QChar c = code.at(i);
        const QChar next = i + 1 < code.size() ? code.at(i + 1) : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            const int end = code.indexOf(QLatin1Char('\n'), i);
            const int to = end < 0 ? code.size() : end;
            Blank(&code, i, to);
            i = to;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = code.indexOf(QLatin1String("*/"), i + 2);
            const int to = end < 0 ? code.size() : end + 2;
            Blank(&code, i, to);
            i = to;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int to = LiteralEnd(code, i);
            Blank(&code, i + 1, to - 1);
            i = to;
        } else {
            ++i;
        }
    }
    return code;
}

// The index of the comma that ends the argument starting at from, or -1 when
// the call's parenthesis closes first.
int ArgumentEnd(const QString &code, int from)
{
    int depth = 0;
    for (int i = from; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}'))
            --depth;
        if (depth < 0)
            return -1;
        if (depth == 0 && c == QLatin1Char(','))
            return i;
    }
    return -1;
}
} // namespace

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
        calls.append({source.left(match.capturedStart()).count(QLatin1Char('\n')) + 1,
                      source.mid(second + 1, end - second - 2)});
    }
    return calls;
}

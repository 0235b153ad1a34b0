/*
 * Prepares C++ text for searching by plain index arithmetic. CodeOnly walks the source once and
 * blanks comments and the insides of literals, using LiteralEnd to find where a literal stops. The
 * bracket and comma searches count brackets without knowing about literals, so they need text that
 * has been through CodeOnly. Lengths and line breaks are kept, so an index found there also fits
 * the source and LineOf.
 */
#include "SourceCode.h"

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
    // For R"x(a)x" the closing text is )x", found at 5 counting from the R, so the result is 8.
    const QString close
        = QLatin1Char(')') + text.mid(quote + 1, open - quote - 1) + QLatin1Char('"');
    const int end = text.indexOf(close, open);
    return end < 0 ? text.size() : end + close.size();
}

void Blank(QString *text, int from, int to)
{
    for (int i = from; i < to; ++i) {
        if (text->at(i) != QLatin1Char('\n'))
            (*text)[i] = QLatin1Char(' ');
    }
}

bool Opens(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{');
}

bool Closes(QChar c)
{
    return c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}');
}
} // namespace

namespace SourceCode {
int LiteralEnd(const QString &text, int quote)
{
    const int raw = text.at(quote) == QLatin1Char('"') ? RawLiteralEnd(text, quote) : -1;
    if (raw >= 0)
        return raw;
    const QChar mark = text.at(quote);
    int i = quote + 1;
    // An escape skips two characters, so an escaped quote does not end the literal. A line break
    // does end it, which limits an unclosed quote to its line. The clamp below covers a backslash
    // at the end of the text.
    while (i < text.size() && text.at(i) != mark && text.at(i) != QLatin1Char('\n'))
        i += text.at(i) == QLatin1Char('\\') ? 2 : 1;
    return qMin(i + 1, text.size());
}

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
            // Searching from i + 2 keeps the opening star from also serving as the closing one.
            const int end = code.indexOf(QLatin1String("*/"), i + 2);
            const int to = end < 0 ? code.size() : end + 2;
            Blank(&code, i, to);
            i = to;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int to = LiteralEnd(code, i);
            // The quotes stay, so the literal's place can still be seen.
            Blank(&code, i + 1, to - 1);
            i = to;
        } else {
            ++i;
        }
    }
    return code;
}

int ArgumentEnd(const QString &code, int from)
{
    int depth = 0;
    for (int i = from; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (Opens(c))
            ++depth;
        else if (Closes(c))
            --depth;
        if (depth < 0)
            return -1;
        // In "Find(a, b), c" the comma inside Find stands at depth 1 and is passed over.
        if (depth == 0 && c == QLatin1Char(','))
            return i;
    }
    return -1;
}

int ClosingBracket(const QString &code, int open)
{
    int depth = 0;
    for (int i = open; i < code.size(); ++i) {
        if (Opens(code.at(i)))
            ++depth;
        else if (Closes(code.at(i)) && --depth == 0)
            return i;
    }
    return -1;
}

int LineOf(const QString &text, int index)
{
    return text.left(index).count(QLatin1Char('\n')) + 1;
}
} // namespace SourceCode

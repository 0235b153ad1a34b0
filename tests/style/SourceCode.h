#pragma once

#include <QString>

// Reading C++ sources as code for the tree-wide checks.
namespace SourceCode {
// The index after the literal that opens at quote ('"' or '\''), raw string
// literals included.
int LiteralEnd(const QString &text, int quote);
// The source with comments and the insides of literals blanked, every
// character and line break in its place, so that indexes match the source.
QString CodeOnly(const QString &source);
// The index of the comma that ends the argument starting at from, or -1 when
// the call's parenthesis closes first.
int ArgumentEnd(const QString &code, int from);
// The index of the bracket that closes the one at open, or -1.
int ClosingBracket(const QString &code, int open);
// The 1-based line of index in text.
int LineOf(const QString &text, int index);
} // namespace SourceCode

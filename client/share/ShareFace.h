#pragma once

#include <QString>

class CLabelImage;

// The sharer's picture of the two share dialogs: fetched from its public
// address without the login cookie, twice at most, and scaled into the label.
// A picture that cannot be fetched or read leaves the label as it was.
namespace ShareFace {
void Load(CLabelImage *label, const QString &face, const char *traceName);
}

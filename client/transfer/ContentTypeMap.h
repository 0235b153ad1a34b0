#pragma once

#include <string>

// The Content-Type an uploaded object is stored under, by the lower-case
// extension of its name (exact, case-sensitive look-up).
namespace ContentTypeMap {
// Empty for an extension the map does not know.
std::string Lookup(const std::string &extension);
} // namespace ContentTypeMap

#pragma once

namespace docviewer {
// The document viewer's pictures: registers the ones every program compiles
// in, fills the data hub's tables of them and points the shared widgets at
// them. main calls it before the first window.
void InitDocViewerResources();
} // namespace docviewer

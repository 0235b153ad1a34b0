#pragma once

// Registers the compiled-in images, style sheets and translations; a static
// library's resources are not registered on their own.
void InitVynResources();

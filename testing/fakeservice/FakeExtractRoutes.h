#pragma once

#include <QtGlobal>

class FakeService;
class FakeState;

// The API host's archive extraction, reading the archive's real bytes:
// "pc/ufile/push_extract" (GET: the preview's state; POST: asks for the
// preview, with "secret" for an encrypted archive), "pc/ufile/extract_info"
// (one folder inside the archive in batches with "next_marker" and
// "has_file"), "pc/ufile/add_extract_file" (POST starts an extraction into a
// drive folder, refused with code 990029 once the account's space is used up;
// GET its percent) and "pc/ufile/cancel_extract_task".
void AddExtractRoutes(FakeService &service);

namespace FakeExtract {
// Moves every preparing preview of the account one step on.
void Step(FakeState &state, qint64 userId);
} // namespace FakeExtract

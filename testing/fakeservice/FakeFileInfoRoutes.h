#pragma once

class FakeService;

// Details and records of drive entries, folder paths made for uploads, exports
// of directory trees and the content-review check. An entry's `fields` override
// what the detail reply says of it; "aid" marks it deleted unless "1", and a
// "supervision" map ({code, msg, appeal_unique_ids, label}) is its review state.
void AddFileInfoRoutes(FakeService &service);

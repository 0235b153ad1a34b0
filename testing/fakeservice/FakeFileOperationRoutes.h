#pragma once

class FakeService;

// Operations on the drive's files and folders. Deleting moves entries into
// the account's recycle bin: each keeps the folder it left and the time it
// was deleted, and no listing shows it any more.
void AddFileOperationRoutes(FakeService &service);

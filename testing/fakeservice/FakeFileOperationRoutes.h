#pragma once

class FakeService;

// Operations on the drive's files and folders, each applied to the account's
// own state so that a later listing shows it: copy, move, rename, a file's
// labels, new folders, labels of many files, stars and hidden marks, the
// switch that shows hidden items behind the account's security key (and the
// passport's check of that key), and the recycle bin. Deleting moves entries
// into the bin, where each keeps the folder it left and its deletion time; a
// restore puts it back there (into the root when that folder is gone), and a
// deletion for good (every entry when no id is named) removes it. An entry
// whose field "revert_error" holds a text is refused by a restore with it.
void AddFileOperationRoutes(FakeService &service);

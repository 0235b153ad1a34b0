#pragma once

class FakeService;

// The watch history of videos: one position per file, read back one at a
// time or as the newest-first list (type 3); the shared history routes
// delete its records by id and clean it with type 3.
void AddWatchHistoryRoutes(FakeService &service);

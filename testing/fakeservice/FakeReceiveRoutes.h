#pragma once

class FakeService;

// Opening a share of another account (or one's own): its details and folders
// by pages ("pc/share/snap") and saving chosen items into the receiver's drive
// ("pc/share/receive"), which adds receive records to the history.
void AddReceiveRoutes(FakeService &service);

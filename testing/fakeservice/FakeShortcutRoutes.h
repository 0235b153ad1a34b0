#pragma once

class FakeService;

// "pc/category/shortcut": the user's folder shortcuts, each with its sort key;
// the list comes in ascending key order.
void AddShortcutRoutes(FakeService &service);

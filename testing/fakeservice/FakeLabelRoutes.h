#pragma once

class FakeService;

// "pc/label/...": the user's labels with their colours, newest first; every
// account starts with the default labels "工作" and "个人".
void AddLabelRoutes(FakeService &service);

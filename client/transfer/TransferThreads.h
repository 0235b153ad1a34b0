#pragma once

// Registers the transfer engine's worker classes with the thread registry:
// the two queue threads, the database-saving thread and the task managers.
void RegisterTransferThreads();

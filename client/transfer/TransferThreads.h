#pragma once

// Registers the transfer engine's worker classes with the thread registry:
// the two queue threads, the database-saving thread, the task managers and
// the download block threads.
void RegisterTransferThreads();

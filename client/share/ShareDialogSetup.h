#pragma once

// Hands the files page's share command its notice, agreement and share dialog.
void InstallShareDialogs();

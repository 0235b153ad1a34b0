#pragma once

#include <QStringList>

class SettingManager;

// Applies the first instance's command line: the switches "--e=", "--h=",
// "--n=" and "--l=" go to the settings store and the paths of
// "--upload_task=" to the pending upload list. Returns true when "--exit"
// asks the program to end at once.
bool ParseCommandLine(const QStringList &args, SettingManager *settings);

// "--upload_task=" paths: backslashes become "/", "|" separates, empty pieces
// drop out, and an existing folder gains a trailing "/".
QStringList NormaliseUploadPaths(const QString &text);

// What a later instance hands to the running one: its arguments joined by blanks.
QString ForwardedMessage(const QStringList &args);

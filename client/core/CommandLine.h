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

// A forwarded message while no main window takes it: true when it asks the
// program to exit (parts after "--exit" are not read); each "--upload_task="
// part adds the paths cut from the whole message, after its first 14
// characters, to the pending uploads, so the option must come first and
// paths may hold blanks.
bool ApplyForwardedMessage(const QString &message);

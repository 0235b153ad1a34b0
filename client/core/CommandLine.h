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

// What a later instance hands to the running one: its arguments as a JSON
// array of texts, so that each arrives whole, blanks and all.
QString ForwardedMessage(const QStringList &args);
// The arguments of a message ForwardedMessage made; false for any other text.
bool ForwardedArguments(const QString &message, QStringList *args);

// A forwarded message while no main window takes it: true when it asks the
// program to exit (arguments after "--exit" are not read); the paths of each
// "--upload_task=" argument go to the pending uploads. A message of an
// earlier version, the arguments joined by blanks, is read as that version
// sent it: each "--upload_task=" part adds the paths cut from the whole
// message after its first 14 characters, so there the option must come first.
bool ApplyForwardedMessage(const QString &message);

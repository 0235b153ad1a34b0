#pragma once

#include <QStringList>

class SettingManager;

// Applies the first instance's command line: the switches "--e=", "--h=",
// "--n=" and "--l=" go to the settings store and the paths of
// "--upload_task=" to the pending upload list. Returns true when "--exit"
// asks the program to end at once.
bool ParseCommandLine(const QStringList &args, SettingManager *settings);

// The switches alone, for a later start that hands its command line on.
void ApplySwitches(const QStringList &args, SettingManager *settings);

// "--upload_task=" paths: backslashes become "/", "|" separates, empty pieces
// drop out, and an existing folder gains a trailing "/".
QStringList NormaliseUploadPaths(const QString &text);

// What a later instance hands to the running one: its arguments as a JSON
// array of texts, so that each arrives whole, blanks and all.
QString ForwardedMessage(const QStringList &args);

// The arguments of a forwarded message. A JSON array of texts gives them
// whole. In a message of blank-joined arguments an "--upload_task=" argument
// runs to the next blank followed by "--" or to the end, so its paths may
// hold blanks; the other arguments are separated by blanks.
QStringList SplitForwardedMessage(const QString &message);

// A forwarded message while no main window takes it: true when it asks the
// program to exit (arguments after "--exit" are not read); the paths of each
// "--upload_task=" argument join the pending uploads.
bool ApplyForwardedMessage(const QString &message);

// The paths of an "--upload_task=" argument, normalised; empty for any other.
QStringList UploadTaskPaths(const QString &argument);

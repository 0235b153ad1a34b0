#pragma once

#include <QStringList>

class SettingManager;

// Applies the start-up switches "--e=", "--h=", "--n=" and "--l=" to the
// settings store. Returns true when "--exit" asks the program to end at once.
bool ParseCommandLine(const QStringList &args, SettingManager *settings);

#pragma once

#include <QByteArray>

// The away-mode switch: reads "enableAwayMode=<flag>" from the first argument
// and stores the flag as the power setting's DWORD.
class AwayMode
{
public:
    // Runs the tool once its application object exists; returns the exit code.
    static int Run(int argc, char **argv);
    // False when the argument asks for nothing; otherwise *flag is 1 or 0.
    static bool ParseArgument(const QByteArray &argument, int *flag);
};

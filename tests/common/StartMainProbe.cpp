// Starts the main client as a companion does, from wherever the test copied it.
#include "common/CompanionStartup.h"

#include <QCoreApplication>
#include <QProcess>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QProcess process;
    return StartMainApp(process) ? 0 : 1;
}

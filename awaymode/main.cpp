/*
 * Creates the Qt application object, then exits with AwayMode::Run's result.
 */
#include "awaymode/AwayMode.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return AwayMode::Run(argc, argv);
}

// vyn-fakemsgserver: the local fake message server as a program. Its first
// line on stdout is "listening 127.0.0.1:PORT".
#include "FakeMsgServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vyn-fakemsgserver"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local fake of the Vyn message server."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("Port on 127.0.0.1 (0: any free)."),
                      QStringLiteral("port"),
                      QStringLiteral("0")});
    parser.process(app);
    bool ok = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
    // Checked before the cast to 16 bits: 65536 would otherwise turn into 0 and quietly mean any
    // free port.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "vyn-fakemsgserver: bad port\n");
        return 2;
    }
    FakeMsgServer server;
    if (!server.Start(quint16(port))) {
        std::fprintf(stderr, "vyn-fakemsgserver: cannot listen on port %u\n", port);
        return 1;
    }
    // Prints the port really bound, which is how a caller that asked for port 0 learns it.
    std::printf("listening %s\n", server.Address().toUtf8().constData());
    // Output to a pipe is buffered in blocks, so without the flush a waiting parent process might
    // not see the line while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}

// trv572-hostile-peer: a TCP peer that misbehaves in one way (see tests/peers/hostile_peer.h),
// for the benchmarks that time and weigh the tool against it.
#include "hostile_peer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using trv::test::HostilePeer;

// Runs a misbehaving TCP peer from the command line. The options are read and checked first; only
// then is a HostilePeer built, given its drip interval and set listening, and Qt's event loop runs
// it from there. Exit code 2 with the usage text comes from any of these: an absent --listen (its
// empty value fails toUInt), a port above 65535, a name behaviourNamed does not accept, or a drip
// interval below 1 ms. A failed listen exits with 1 and the reason. Otherwise "ready PORT" shows
// peer.port(), and Qt::endl flushes it at once for a script waiting on stdout.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Listens on 127.0.0.1:PORT and misbehaves: flood (a valid reply, then bytes without\n"
        "end), stream (bytes without end), drip (a byte every --drip-ms), garbage (bytes that\n"
        "form no reply), reset (RST on the first request), close (every connection closed at\n"
        "once), mbap (a gateway in Modbus TCP mode). Prints \"ready PORT\" once it listens.");
    parser.addHelpOption();
    const QCommandLineOption listen("listen", "port at 127.0.0.1 (0: any free one)", "PORT");
    const QCommandLineOption behaviour("behaviour", HostilePeer::behaviourNames().join(", "),
                                       "NAME");
    const QCommandLineOption drip("drip-ms", "milliseconds between two bytes of drip", "MS", "50");
    parser.addOptions({listen, behaviour, drip});
    parser.process(app);
    bool portOk = false, dripOk = false;
    const uint port = parser.value(listen).toUInt(&portOk);
    const int dripMs = parser.value(drip).toInt(&dripOk);
    const auto chosen = HostilePeer::behaviourNamed(parser.value(behaviour));
    if (!portOk || port > 65535 || !chosen || !dripOk || dripMs < 1) {
        QTextStream(stderr) << "usage: trv572-hostile-peer --listen PORT --behaviour "
                            << HostilePeer::behaviourNames().join('|') << " [--drip-ms MS]\n";
        return 2;
    }
    HostilePeer peer(*chosen);
    peer.setDripIntervalMs(dripMs);
    QString why;
    if (!peer.listen(quint16(port), &why)) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << ": " << why << '\n';
        return 1;
    }
    QTextStream(stdout) << "ready " << peer.port() << Qt::endl;
    return app.exec();
}

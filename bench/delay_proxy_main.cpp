// trv572-delay-proxy: a gateway far away, for benchmarks and trials by hand. Carries every
// connection from a loopback port to HOST:PORT and holds the bytes so that a request and its
// reply take MS longer (the round trip: half each way), keeping their order.
#include "delay_proxy.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Forwards TCP connections from 127.0.0.1:PORT to HOST:PORT, adding MS to the round\n"
        "trip (MS/2 on the way there, the rest on the way back; the handshake is not delayed).\n"
        "Prints \"ready PORT\" once it listens (--listen 0: a free port).");
    parser.addHelpOption();
    const QCommandLineOption listen("listen", "port to listen on at 127.0.0.1 (0: any free one)",
                                    "PORT");
    const QCommandLineOption to("to", "where connections go", "HOST:PORT");
    const QCommandLineOption delay("delay", "milliseconds added to the round trip", "MS");
    parser.addOptions({listen, to, delay});
    parser.process(app);
    QTextStream err(stderr);
    bool portOk = false, targetOk = false, delayOk = false;
    const uint listenPort = parser.value(listen).toUInt(&portOk);
    const QString target = parser.value(to);
    const qsizetype colon = target.lastIndexOf(u':');
    const uint targetPort = target.mid(colon + 1).toUInt(&targetOk);
    const int ms = parser.value(delay).toInt(&delayOk);
    QString host = target.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (!portOk || listenPort > 65535 || colon <= 0 || !targetOk || targetPort < 1 ||
        targetPort > 65535 || !delayOk || ms < 0 || ms > 600000) {
        err << "usage: trv572-delay-proxy --listen PORT --to HOST:PORT --delay MS "
               "(MS 0..600000)\n";
        return 2;
    }
    trv::test::DelayProxy proxy(host, quint16(targetPort), ms);
    QString why;
    if (!proxy.listen(quint16(listenPort), &why)) {
        err << "cannot listen on 127.0.0.1:" << listenPort << ": " << why << '\n';
        return 1;
    }
    QTextStream(stdout) << "ready " << proxy.port() << Qt::endl;
    return app.exec();
}

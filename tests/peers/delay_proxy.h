#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>

namespace trv::test {

// A slow network in front of a TCP port: every connection to the proxy's loopback port is
// carried on to HOST:PORT, and every byte is held for a fixed time on the way: half the
// round trip towards the target, the other half on the way back, so a request and its reply
// take roundTripMs longer than straight through. Bytes keep their order. Each direction
// holds at most HoldLimit bytes: past that the proxy stops reading the sender until they
// have left, so a peer that streams cannot make it grow.
//
// The TCP handshake is not delayed (the system completes it before the proxy sees the
// connection): only the data is, as behind a gateway that is slow to pass bytes on.
class DelayProxy : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 HoldLimit = 1 << 20;

    DelayProxy(QString targetHost, quint16 targetPort, int roundTripMs, QObject *parent = nullptr);
    ~DelayProxy() override;

    // Listens on 127.0.0.1 at port (0: one the system picks).
    bool listen(quint16 port = 0, QString *error = nullptr);
    quint16 port() const { return m_server.serverPort(); }
    QString url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(port()); }

    // For the bytes that arrive from now on.
    void setRoundTripMs(int ms) { m_roundTripMs = ms; }
    int roundTripMs() const { return m_roundTripMs; }
    // Connections taken so far, and those still carried.
    int connections() const { return m_connections; }
    int openConnections() const { return m_open; }

private:
    class Pair;
    void accept();

    QString m_host;
    quint16 m_targetPort;
    int m_roundTripMs;
    QTcpServer m_server;
    int m_connections = 0;
    int m_open = 0;
};

} // namespace trv::test

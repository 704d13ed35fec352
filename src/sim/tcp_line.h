#pragma once

#include "paced_line.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace trv::sim {

// The module behind a transparent serial-to-Ethernet gateway: a TCP port on the
// loopback address that carries the line's bytes. One client at a time, as a gateway
// serving one serial port: a new connection takes the line over from the old one.
class TcpLine : public PacedLine {
    Q_OBJECT
public:
    explicit TcpLine(quint16 port, QObject *parent = nullptr);
    ~TcpLine() override;

    // Listens on 127.0.0.1 at the port given (0: one the system picks).
    bool open(QString *error);
    // Stops listening and drops the client, as a gateway switched off.
    void close();
    bool isOpen() const { return m_server.isListening(); }
    quint16 port() const { return m_port; }
    QString url() const;

    // Drops the client now; with afterReplies > 0 once that many more replies have left.
    void dropClient(int afterReplies = 0);
    bool hasClient() const { return m_client != nullptr; }

signals:
    // A client came or went: bytes of a frame begun before are not part of the next.
    void clientChanged();

protected:
    bool canSend() const override { return m_client != nullptr; }
    qsizetype writeSome(const char *data, qsizetype size) override;
    void drained() override;
    // Counts down a pending drop.
    void replyQueued() override;

private:
    void accept();
    void readClient();
    // graceful: what was written still reaches the client before the close.
    void disconnectClient(bool graceful = false);

    quint16 m_port;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    int m_dropAfter = -1; // replies still to go before the drop; -1 none pending
    bool m_dropWhenDrained = false;
};

} // namespace trv::sim

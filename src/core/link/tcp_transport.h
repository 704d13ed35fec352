#pragma once

#include "tcp_target.h"
#include "transport.h"

#include <QTcpSocket>

namespace trv {

enum class PortState;

// A TCP connection to a transparent serial-to-Ethernet gateway.
class TcpTransport : public Transport {
    Q_OBJECT
public:
    explicit TcpTransport(QObject *parent = nullptr);
    ~TcpTransport() override;

    // Looks the host up and connects, both within timeoutMs, with the window alive;
    // cancel() ends the wait. Unreachable (or Missing for a bad address) with why in error.
    PortState open(const TcpTarget &target, int timeoutMs, Failure *error);
    // Ends a waiting open as aborted.
    void cancel();

    bool isOpen() const override;
    void close() override;
    bool send(const QByteArray &frame) override;
    qint64 available() const override { return m_socket.bytesAvailable(); }
    QByteArray take(qint64 max) override;
    qint64 discardInput() override;
    bool isNetwork() const override { return true; }
    int connectMs() const override { return m_connectMs; }

signals:
    void cancelRequested();

private:
    void onDisconnected();

    QTcpSocket m_socket;
    int m_connectMs = 0;
    bool m_open = false;
};

} // namespace trv

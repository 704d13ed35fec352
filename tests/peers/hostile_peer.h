#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <optional>

class QTcpSocket;

namespace trv::test {

// A TCP peer on a loopback port that misbehaves in one chosen way, for tests of what the
// tool keeps, how long it waits and what it says. It runs in the test's own event loop, so
// a link waiting in a nested loop of the same thread is served; it sends only while the
// system takes its bytes, so however long a stream goes on, the peer itself stays small.
//
// Requests are taken as 8-byte Modbus-RTU frames (MBAP frames for ModbusTcpGateway); a
// valid reply to a register read holds 20 (version 2.0) at register 50 and 0 elsewhere.
class HostilePeer : public QObject {
    Q_OBJECT
public:
    enum class Behaviour {
        FloodAfterReply,  // a valid reply to the first request, then the stream without end
        Stream,           // the stream without end from the moment of connection
        Drip,             // one byte of the stream every dripIntervalMs
        Garbage,          // every request answered with GarbageSize bytes that form no reply
        Reset,            // the connection reset (RST) when the first request arrives
        AcceptAndClose,   // every connection closed as soon as it is accepted
        ModbusTcpGateway, // a gateway in Modbus TCP mode: MBAP reads answered, RTU frames not
    };
    static constexpr int GarbageSize = 37;

    explicit HostilePeer(Behaviour behaviour, QObject *parent = nullptr);
    ~HostilePeer() override;

    // "flood", "stream", "drip", "garbage", "reset", "close", "mbap".
    static std::optional<Behaviour> behaviourNamed(const QString &name);
    static QStringList behaviourNames();

    // Listens on 127.0.0.1 at port (0: one the system picks).
    bool listen(quint16 port = 0, QString *error = nullptr);
    quint16 port() const { return m_server.serverPort(); }
    QString url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(port()); }
    Behaviour behaviour() const { return m_behaviour; }

    // Drip: the time between two bytes (default 50 ms).
    void setDripIntervalMs(int ms) { m_dripMs = ms; }
    // The bytes a stream repeats (default: a pattern in which no frame starts).
    void setStreamPattern(const QByteArray &pattern);
    // ModbusTcpGateway: close the connection on a frame that is not MBAP, as some gateways
    // do (default: ignore its bytes).
    void setClosesOnForeignFrames(bool close) { m_closeOnForeign = close; }

    // Connections accepted so far.
    int connections() const { return m_connections; }
    // Bytes handed to the system for every connection, and bytes that came in.
    qint64 bytesSent() const { return m_sent; }
    qint64 bytesReceived() const { return m_received; }
    // Frames taken as requests (RTU or MBAP), whatever was done with them.
    int requests() const { return m_requests; }

signals:
    void accepted();
    void requestReceived(const QByteArray &frame);

private:
    // The bytes of a request not complete yet, and how far a stream got.
    struct Connection {
        QByteArray input;
        bool streaming = false;
        bool answered = false;
        qsizetype dripAt = 0;
    };

    void accept();
    void readFrom(QTcpSocket *socket);
    void answerRtu(QTcpSocket *socket, const QByteArray &frame);
    void answerMbap(QTcpSocket *socket, QByteArray &buffer);
    void startStream(QTcpSocket *socket);
    void pump(QTcpSocket *socket);
    void send(QTcpSocket *socket, const QByteArray &bytes);

    Behaviour m_behaviour;
    QTcpServer m_server;
    QByteArray m_pattern;
    QByteArray m_chunk; // the pattern repeated, as one write of a stream
    int m_dripMs = 50;
    bool m_closeOnForeign = false;
    int m_connections = 0;
    qint64 m_sent = 0;
    qint64 m_received = 0;
    int m_requests = 0;
    QHash<const QTcpSocket *, Connection> m_open;
};

// A valid Modbus-RTU reply to a read (functions 1 and 3) or the echo of a write (5 and 6)
// from a module holding 20 at register 50 and 0 elsewhere; empty for anything else.
QByteArray validRtuReply(const QByteArray &request);

} // namespace trv::test

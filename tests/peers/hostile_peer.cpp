#include "hostile_peer.h"

#include "link/crc.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace trv::test {
namespace {

// One write of a stream, and what may wait in the socket before the next: the system's own
// buffers take the rest, and a reader that stops stops the stream.
constexpr qsizetype ChunkBytes = 64 * 1024;
// Bytes of a request kept while it is incomplete.
constexpr qsizetype InputLimit = 1024;

constexpr uint16_t VersionRegister = 50;
constexpr uint16_t VersionValue = 20; // 2.0

uint16_t be16(const QByteArray &b, qsizetype at) {
    return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1]));
}

void appendBe16(QByteArray &b, uint16_t v) {
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

void appendCrc(QByteArray &frame) {
    const uint16_t crc = crc16Modbus(frame);
    frame.append(char(crc & 0xFF)); // low byte first on the wire
    frame.append(char(crc >> 8));
}

QByteArray registerData(uint16_t start, uint16_t count) {
    QByteArray data;
    for (uint32_t r = start; r < uint32_t(start) + count; ++r)
        appendBe16(data, r == VersionRegister ? VersionValue : 0);
    return data;
}

} // namespace

QByteArray validRtuReply(const QByteArray &request) {
    if (request.size() != 8 || !hasValidCrc(request))
        return {};
    const uint8_t func = uint8_t(request[1]);
    const uint16_t start = be16(request, 2);
    const uint16_t count = be16(request, 4);
    QByteArray reply = request.left(2);
    if (func == 3 && count >= 1 && count <= 125) {
        reply.append(char(2 * count));
        reply.append(registerData(start, count));
    } else if (func == 1 && count >= 1 && count <= 2000) {
        reply.append(char((count + 7) / 8));
        reply.append(QByteArray((count + 7) / 8, '\0'));
    } else if (func == 5 || func == 6) {
        return request;
    } else {
        return {};
    }
    appendCrc(reply);
    return reply;
}

HostilePeer::HostilePeer(Behaviour behaviour, QObject *parent)
    : QObject(parent), m_behaviour(behaviour) {
    setStreamPattern(QByteArray(16, '\xFF')); // 0xFF is neither an address nor a function
    connect(&m_server, &QTcpServer::newConnection, this, &HostilePeer::accept);
}

HostilePeer::~HostilePeer() {
    m_server.close();
    for (QTcpSocket *socket : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
        socket->disconnect(this);
        delete socket;
    }
}

std::optional<HostilePeer::Behaviour> HostilePeer::behaviourNamed(const QString &name) {
    static const QHash<QString, Behaviour> names{{"flood", Behaviour::FloodAfterReply},
                                                 {"stream", Behaviour::Stream},
                                                 {"drip", Behaviour::Drip},
                                                 {"garbage", Behaviour::Garbage},
                                                 {"reset", Behaviour::Reset},
                                                 {"close", Behaviour::AcceptAndClose},
                                                 {"mbap", Behaviour::ModbusTcpGateway}};
    const auto it = names.find(name);
    return it == names.end() ? std::nullopt : std::optional(*it);
}

QStringList HostilePeer::behaviourNames() {
    return {"flood", "stream", "drip", "garbage", "reset", "close", "mbap"};
}

bool HostilePeer::listen(quint16 port, QString *error) {
    if (m_server.listen(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = m_server.errorString();
    return false;
}

void HostilePeer::setStreamPattern(const QByteArray &pattern) {
    m_pattern = pattern.isEmpty() ? QByteArray(1, '\xFF') : pattern;
    m_chunk.clear();
    while (m_chunk.size() < ChunkBytes)
        m_chunk += m_pattern;
}

void HostilePeer::accept() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_open.insert(socket, {});
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_open.remove(socket); });
        connect(socket, &QIODevice::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QIODevice::bytesWritten, this, [this, socket] { pump(socket); });
        emit accepted();
        switch (m_behaviour) {
        case Behaviour::AcceptAndClose:
            socket->disconnectFromHost();
            break;
        case Behaviour::Stream:
            startStream(socket);
            break;
        case Behaviour::Drip: {
            auto *drip = new QTimer(socket);
            connect(drip, &QTimer::timeout, this, [this, socket] {
                Connection &c = m_open[socket];
                send(socket, m_pattern.mid(c.dripAt++ % m_pattern.size(), 1));
            });
            drip->start(m_dripMs);
            break;
        }
        default:
            break;
        }
    }
}

void HostilePeer::readFrom(QTcpSocket *socket) {
    const QByteArray bytes = socket->readAll();
    m_received += bytes.size();
    Connection &c = m_open[socket];
    switch (m_behaviour) {
    case Behaviour::Reset: {
        if (bytes.isEmpty())
            return;
        ++m_requests;
        emit requestReceived(bytes);
        // A zero linger time makes the close a reset, as a host that refuses the session.
        const linger hard{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        socket->abort();
        return;
    }
    case Behaviour::ModbusTcpGateway:
        c.input += bytes;
        answerMbap(socket, c.input);
        return;
    case Behaviour::FloodAfterReply:
    case Behaviour::Garbage:
        break;
    default:
        return; // what a stream's reader sends changes nothing
    }
    c.input += bytes;
    while (c.input.size() >= 8 && !(m_behaviour == Behaviour::FloodAfterReply && c.answered)) {
        const QByteArray frame = c.input.left(8);
        c.input.remove(0, 8);
        ++m_requests;
        emit requestReceived(frame);
        if (m_behaviour == Behaviour::Garbage) {
            QByteArray junk(GarbageSize, '\0');
            for (char &b : junk)
                b = char(QRandomGenerator::global()->bounded(256));
            send(socket, junk);
            continue;
        }
        send(socket, validRtuReply(frame));
        c.answered = true;
        startStream(socket);
    }
    if (c.input.size() > InputLimit || c.answered)
        c.input.clear();
}

void HostilePeer::answerMbap(QTcpSocket *socket, QByteArray &buffer) {
    // MBAP: transaction (2), protocol 0 (2), length of what follows (2), unit, PDU.
    while (buffer.size() >= 7) {
        const uint16_t protocol = be16(buffer, 2);
        const uint16_t length = be16(buffer, 4);
        if (protocol != 0 || length < 2 || length > 254) {
            // Not MBAP: an RTU frame reads as protocol 0x0032 and so on.
            buffer.clear();
            if (m_closeOnForeign)
                socket->disconnectFromHost();
            return;
        }
        if (buffer.size() < 6 + length)
            return;
        const QByteArray frame = buffer.left(6 + length);
        buffer.remove(0, 6 + length);
        ++m_requests;
        emit requestReceived(frame);
        const QByteArray pdu = frame.mid(7);
        const uint8_t func = uint8_t(pdu[0]);
        QByteArray answer;
        if (func == 3 && pdu.size() == 5) {
            const uint16_t count = be16(pdu, 3);
            if (count >= 1 && count <= 125) {
                answer.append(char(3));
                answer.append(char(2 * count));
                answer.append(registerData(be16(pdu, 1), count));
            } else {
                answer = QByteArray("\x83\x03", 2); // illegal data value
            }
        } else {
            answer.append(char(func | 0x80));
            answer.append(char(1)); // illegal function
        }
        QByteArray reply = frame.left(4);
        appendBe16(reply, uint16_t(1 + answer.size()));
        reply.append(frame[6]);
        reply.append(answer);
        send(socket, reply);
    }
    if (buffer.size() > InputLimit)
        buffer.clear();
}

void HostilePeer::startStream(QTcpSocket *socket) {
    m_open[socket].streaming = true;
    pump(socket);
}

void HostilePeer::pump(QTcpSocket *socket) {
    const auto it = m_open.constFind(socket);
    if (it == m_open.cend() || !it->streaming)
        return;
    while (socket->state() == QAbstractSocket::ConnectedState &&
           socket->bytesToWrite() < ChunkBytes)
        send(socket, m_chunk);
}

void HostilePeer::send(QTcpSocket *socket, const QByteArray &bytes) {
    if (bytes.isEmpty() || socket->state() != QAbstractSocket::ConnectedState)
        return;
    const qint64 n = socket->write(bytes);
    if (n > 0)
        m_sent += n;
}

} // namespace trv::test

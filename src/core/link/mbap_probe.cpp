#include "mbap_probe.h"

#include "requests.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace trv {
namespace {

constexpr int MbapHeaderSize = 7; // transaction, protocol, length, unit
// The longest MBAP frame: the header's 6 bytes and a length of at most 254.
constexpr int MbapFrameLimit = 6 + 254;
constexpr uint8_t ExceptionFlag = 0x80;

uint16_t be16(const QByteArray &b, int at) {
    return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1]));
}

void appendBe16(QByteArray &b, uint16_t v) {
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

} // namespace

QByteArray mbapReadFrame(uint16_t transaction, uint8_t unit, uint16_t start, uint16_t count) {
    QByteArray frame;
    appendBe16(frame, transaction);
    appendBe16(frame, 0); // protocol: Modbus
    appendBe16(frame, 6); // unit, function, start, count
    frame.append(char(unit));
    frame.append(char(requests::FuncReadRegisters));
    appendBe16(frame, start);
    appendBe16(frame, count);
    return frame;
}

int mbapAnswerLength(const QByteArray &bytes, uint16_t transaction, uint16_t count) {
    const int n = int(bytes.size());
    // Unit, function, byte count and the registers; or unit, 0x83 and the code.
    const int dataLength = 3 + 2 * count;
    const int refusalLength = 3;
    if (n >= 2 && be16(bytes, 0) != transaction)
        return 0;
    if (n >= 4 && be16(bytes, 2) != 0)
        return 0;
    if (n < 6)
        return -1;
    const int length = be16(bytes, 4);
    if (length != dataLength && length != refusalLength)
        return 0; // the request's own echo has length 6
    if (n >= MbapHeaderSize + 1) {
        const uint8_t func = uint8_t(bytes[MbapHeaderSize]);
        const bool refusal = func == (requests::FuncReadRegisters | ExceptionFlag);
        if (refusal ? length != refusalLength
                    : func != requests::FuncReadRegisters || length != dataLength)
            return 0;
        if (!refusal && n >= MbapHeaderSize + 2 && uint8_t(bytes[MbapHeaderSize + 1]) != 2 * count)
            return 0;
    }
    return n >= 6 + length ? 6 + length : -1;
}

MbapProbeResult probeModbusTcp(const TcpTarget &target, uint8_t unit, int connectTimeoutMs,
                               int waitMs, QByteArray *sent, QByteArray *received) {
    const uint16_t count = 1;
    QTcpSocket socket;
    socket.setReadBufferSize(MbapFrameLimit);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);

    timer.start(connectTimeoutMs);
    socket.connectToHost(target.host, target.port);
    if (socket.state() != QAbstractSocket::ConnectedState &&
        socket.state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    if (socket.state() != QAbstractSocket::ConnectedState) {
        socket.abort();
        return MbapProbeResult::Unreachable;
    }

    const QByteArray frame =
        mbapReadFrame(MbapProbeTransaction, unit, requests::VersionRegister, count);
    if (sent)
        *sent = frame;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.write(frame);
    socket.flush();

    // The first bytes decide: what cannot begin an answer ends the wait at once, so a peer
    // that streams costs no more than its first bytes.
    QByteArray bytes;
    int verdict = -1;
    const auto take = [&] {
        bytes += socket.read(MbapFrameLimit - bytes.size());
        verdict = mbapAnswerLength(bytes, MbapProbeTransaction, count);
        if (verdict >= 0 || bytes.size() >= MbapFrameLimit)
            loop.quit();
    };
    QObject::connect(&socket, &QIODevice::readyRead, &loop, take);
    timer.start(waitMs);
    if (socket.bytesAvailable() > 0)
        take();
    while (verdict < 0 && timer.isActive() && socket.state() == QAbstractSocket::ConnectedState)
        loop.exec();
    socket.abort();
    if (received)
        *received = verdict > 0 ? bytes.left(verdict) : bytes;
    return verdict > 0 ? MbapProbeResult::Answered : MbapProbeResult::NotAnswered;
}

} // namespace trv

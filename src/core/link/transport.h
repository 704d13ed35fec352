#pragma once

#include "base/failure.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace trv {

// What carries the bytes to and from the module: a serial port, a TCP connection to a
// gateway, or a module answering in the same process (tests). A transport only moves
// bytes; the exchange rules (framing, exact-length waits, time-outs, counters, the
// traffic log) are the link's, the same over every transport.
class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isOpen() const = 0;
    // Closes at once; a waiting exchange ends through closing().
    virtual void close() = 0;
    // Writes the whole frame; false when the transport did not take it.
    virtual bool send(const QByteArray &frame) = 0;
    // Bytes that have arrived and were not taken yet.
    virtual qint64 available() const = 0;
    // Takes at most max of them, as a copy of their own (never a view into a buffer).
    virtual QByteArray take(qint64 max) = 0;
    // Drops what has arrived (and what the system holds for it); the count dropped.
    virtual qint64 discardInput() = 0;
    // How many unread bytes should wake a waiting reader (0: any byte). A hint only:
    // readyRead may come sooner.
    virtual void setWakeCount(int bytes) { Q_UNUSED(bytes); }
    // Whether the event loop watches for arriving bytes at all. Off while a reply is known
    // to be still on its way; the bytes wait in the system meanwhile. On again by default
    // whenever a read takes bytes.
    virtual void setReadWatch(bool on) { Q_UNUSED(on); }
    // A network connection: replies may come later than on a wire.
    virtual bool isNetwork() const { return false; }
    // How long opening took when that was a network round trip (the TCP handshake); 0
    // otherwise.
    virtual int connectMs() const { return 0; }

signals:
    void readyRead();
    // Closing, by a call or because the far end went away.
    void closing();
    // The far end went away (adapter unplugged, connection dropped) and the transport closed.
    void lost();
};

// Opens a transport for a device that names one by a scheme ("tcp://", or one a
// program registered): the transport, or null with why in error. A registered scheme
// lets a test put a module in process behind any port name ("sim://NAME").
using TransportFactory =
    std::function<std::unique_ptr<Transport>(const QString &device, Failure *error)>;
void registerTransportScheme(const QString &scheme, TransportFactory factory);
// The factory of the device's scheme ("scheme://..."), or null when it has none registered.
TransportFactory transportFactoryFor(const QString &device);

} // namespace trv

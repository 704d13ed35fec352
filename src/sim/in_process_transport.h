#pragma once

#include "link/transport.h"
#include "module_bus.h"
#include "module_protocol.h"
#include "paced_line.h"
#include "sim_line.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace trv::sim {

class ControlChannel;
class InProcessLine;

// How an in-process line is made.
struct InProcessOptions {
    QList<uint8_t> addresses{1}; // one module per address, as --modules
    uint16_t version = 20;
    // Off: replies come on the next turns of the event loop, so tests run fast. On: a
    // reply comes after the request's and its own wire time at 9600 8N2 (11 bits a
    // byte) and the latency, in pieces as a serial port delivers them.
    bool pacing = false;
    int latencyMs = 2;
    int stepMs = 1000; // one generator second
};

// The tool's end of an in-process line. Nothing happens inside send(): the request
// reaches the modules on a later turn of the event loop and the reply is announced by
// readyRead, as on a port.
class InProcessTransport : public Transport {
    Q_OBJECT
public:
    ~InProcessTransport() override;

    bool isOpen() const override { return m_line != nullptr; }
    void close() override;
    bool send(const QByteArray &frame) override;
    qint64 available() const override { return m_input.size(); }
    QByteArray take(qint64 max) override;
    qint64 discardInput() override;
    void setWakeCount(int bytes) override;

    // Bytes that came while the input held MaxInputBytes, dropped as an overrun.
    qint64 droppedBytes() const { return m_dropped; }
    // What the input holds at most: many replies, as a driver's buffer does.
    static constexpr qsizetype MaxInputBytes = 64 * 1024;

private:
    friend class InProcessLine;
    explicit InProcessTransport(InProcessLine &line);

    void arrive(const char *data, qsizetype size);
    void replyComplete();
    // The line went (unplugged or destroyed): closing(), then lost().
    void lose();
    void announce();
    void shut();

    QPointer<InProcessLine> m_line; // null once closed
    QByteArray m_input;
    qint64 m_dropped = 0;
    int m_wakeCount = 0;
    bool m_announcing = false;
};

// Virtual modules on a line inside the test's own process: the same modules and line
// logic as trv572-sim's (registers, generators, faults, collisions), no pseudo-terminal.
// Registered under its name, it is reached as the device "sim://NAME" once the scheme
// is registered (registerSimScheme). Like a serial port it serves one transport at a
// time. Lines and their transports belong to the thread that made them.
class InProcessLine : public PacedLine, public SimLine {
    Q_OBJECT
public:
    // A newer line of the same name takes the name over; this one stays usable through
    // what it opened and open() but is no longer found by the name.
    explicit InProcessLine(const QString &name, const InProcessOptions &options = {},
                           QObject *parent = nullptr);
    // An open transport loses the line (closing(), lost()).
    ~InProcessLine() override;

    QString name() const { return m_name; }
    QString device() const { return QStringLiteral("sim://") + m_name; }
    // The line registered under name; null when there is none.
    static InProcessLine *find(const QString &name);

    ModuleBus &bus() override { return m_bus; }
    // The first module now at that address (its registers, generator, faults, logs); null
    // when none is.
    VirtualModule *module(uint8_t address) const { return m_bus.module(address); }

    // A transport to the modules; null with why in error when the line is unplugged or a
    // transport is open already.
    std::unique_ptr<InProcessTransport> open(Failure *error = nullptr);
    bool isPlugged() const { return m_plugged; }
    bool isInUse() const { return m_transport != nullptr; }

    // Closes the open transport as a pulled adapter (closing(), then lost()); opening fails
    // until plug(). The modules keep running.
    void unplug() override;
    bool plug(QString *error = nullptr) override;
    QString where() const override { return device(); }

    // One control command as trv572-sim takes them on standard input ("module 2",
    // "fault silence 1", "stuck 23", "unplug"): its one answer line, "ok ..." or
    // "error ...". "quit" has nothing to end here.
    QString control(const QString &command);

protected:
    bool canSend() const override { return m_transport != nullptr; }
    qsizetype writeSome(const char *data, qsizetype size) override;
    void drained() override;

private:
    friend class InProcessTransport;
    void request(InProcessTransport *from, const QByteArray &bytes, qint64 atNs);
    void detach(InProcessTransport *transport);

    QString m_name;
    ModuleBus m_bus;
    RequestAssembler m_assembler;
    QPointer<InProcessTransport> m_transport;
    bool m_plugged = true;
    std::unique_ptr<ControlChannel> m_control;
};

// Lets every link open "sim://NAME" to the in-process line registered as NAME; calling
// it again is harmless.
void registerSimScheme();

} // namespace trv::sim

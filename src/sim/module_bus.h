#pragma once

#include "virtual_module.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace trv::sim {

class PacedLine;
class RequestAssembler;

// An RS-485 segment without repeaters carries 32 unit loads.
constexpr int MaxModulesPerLine = 32;

// What the modules put on the line for one request.
struct LineReply {
    QByteArray bytes;
    int extraDelayMs = 0;
};

// The modules on one line, whatever carries its bytes (a pseudo-terminal, TCP, the
// tests' own process). A request goes to every module it is addressed to; each module's
// faults shape its own reply; replies of several modules at once collide.
class ModuleBus : public QObject {
    Q_OBJECT
public:
    // One module per address, in the order given (at least one).
    ModuleBus(const QList<uint8_t> &addresses, uint16_t version, int stepMs,
              QObject *parent = nullptr);

    // Runs the generators (one step each stepMs) and the clocks (in real time).
    void start();
    // "rx HEX" for each request a module takes, "tx HEX" for each reply: on standard
    // output, or to sink when one is given (modules in a test's own process).
    using TraceSink = std::function<void(const QByteArray &line)>;
    void setTrace(bool on, TraceSink sink = {})
    {
        m_trace = on;
        m_traceSink = std::move(sink);
    }

    const std::vector<std::unique_ptr<VirtualModule>> &modules() const { return m_modules; }
    // The first module now at this address; null when none is.
    VirtualModule *module(uint8_t address) const;
    // Where the modules answer now, in their order.
    QList<uint8_t> addresses() const;

    // What goes on the line for one request frame; nothing when no module sends a reply.
    std::optional<LineReply> handle(const QByteArray &frame);
    // Cuts bytes that came in on a line into requests and queues the replies on that line.
    void serve(PacedLine &line, RequestAssembler &assembler, QByteArrayView bytes, qint64 atNs);

private:
    void trace(const QByteArray &line) const;

    std::vector<std::unique_ptr<VirtualModule>> m_modules;
    bool m_trace = false;
    TraceSink m_traceSink;
    QTimer m_stepTimer;
    QTimer m_clockTimer;
};

// Replies sent at once by several modules, as this line carries them: each byte the OR
// of theirs, as long as the longest, with the CRC inverted so it never checks. Which
// driver wins on a real RS-485 line is not defined; what the tool must meet is a reply
// that arrives damaged, even when the replies were the same echo.
QByteArray collide(const QList<QByteArray> &replies);

} // namespace trv::sim

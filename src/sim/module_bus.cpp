/*
 * Holds the simulated modules of one line and turns request frames into what goes back on the
 * line. Two timers drive the modules: one steps every module each stepMs, the other ticks every
 * module once a second, and neither runs before start(). serve() is the entry from a line. The
 * assembler yields whole frames, and handle() picks the modules a frame is addressed to and
 * gathers their replies. When more than one module replies, the replies are merged into a
 * collision. The result is queued on the line with the request's time and the largest extra delay.
 */
#include "module_bus.h"

#include "link/crc.h"
#include "paced_line.h"
#include "sim_output.h"

namespace trv::sim {

ModuleBus::ModuleBus(const QList<uint8_t> &addresses, uint16_t version, int stepMs,
                     QObject *parent)
    : QObject(parent)
{
    for (uint8_t address : addresses)
        m_modules.push_back(std::make_unique<VirtualModule>(address, version));
    // An empty address list still gives one module, at address 1.
    if (m_modules.empty())
        m_modules.push_back(std::make_unique<VirtualModule>(1, version));

    m_stepTimer.setInterval(stepMs);
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        for (const auto &m : m_modules)
            m->step();
    });
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, [this] {
        for (const auto &m : m_modules)
            m->tick();
    });
}

void ModuleBus::start()
{
    m_stepTimer.start();
    m_clockTimer.start();
}

VirtualModule *ModuleBus::module(uint8_t address) const
{
    for (const auto &m : m_modules) {
        if (m->address() == address)
            return m.get();
    }
    return nullptr;
}

QList<uint8_t> ModuleBus::addresses() const
{
    QList<uint8_t> list;
    for (const auto &m : m_modules)
        list << m->address();
    return list;
}

std::optional<LineReply> ModuleBus::handle(const QByteArray &frame)
{
    const Request request = decodeRequest(frame);
    // Who takes it is settled before anyone answers: a write of parameter 71 moves a
    // module, and must not make it the taker of its own request a second time.
    QList<VirtualModule *> takers;
    for (const auto &m : m_modules) {
        if (isAddressedTo(request, m->address()))
            takers << m.get();
    }
    // A frame no module takes is not traced.
    if (takers.isEmpty())
        return std::nullopt;
    if (m_trace)
        trace("rx " + frame.toHex());

    QList<QByteArray> replies;
    int delayMs = 0;
    // A taker may stay silent. The delay is the largest among those that reply: delays 0 and 40
    // give 40.
    for (VirtualModule *m : takers) {
        if (std::optional<QByteArray> reply = m->answer(frame, request)) {
            replies << *reply;
            delayMs = std::max(delayMs, m->extraDelayMs());
        }
    }
    if (replies.isEmpty())
        return std::nullopt;
    // A single reply goes out untouched, even when other takers stayed silent.
    LineReply out{replies.size() == 1 ? replies.constFirst() : collide(replies), delayMs};
    if (m_trace)
        trace("tx " + out.bytes.toHex());
    return out;
}

void ModuleBus::trace(const QByteArray &line) const
{
    // A sink replaces standard output; it does not add to it.
    if (m_traceSink)
        m_traceSink(line);
    else
        printLine(line);
}

void ModuleBus::serve(PacedLine &line, RequestAssembler &assembler, QByteArrayView bytes,
                      qint64 atNs)
{
    for (const QByteArray &frame : assembler.feed(bytes)) {
        if (const std::optional<LineReply> reply = handle(frame))
            line.send(reply->bytes, atNs, reply->extraDelayMs);
    }
}

QByteArray collide(const QList<QByteArray> &replies)
{
    qsizetype length = 0;
    for (const QByteArray &r : replies)
        length = std::max(length, r.size());
    // Bytes are ORed position by position. Replies of 7 and 5 bytes give 7 bytes, and the last two
    // of them come from the longer reply alone before the CRC is written over them.
    QByteArray out(length, '\0');
    for (const QByteArray &r : replies) {
        for (qsizetype i = 0; i < r.size(); ++i)
            out[i] = char(out[i] | r[i]);
    }
    // The CRC is computed over everything except the last two bytes and then inverted, so it never
    // checks. Output shorter than 3 bytes keeps its ORed bytes.
    if (length >= 3) {
        const uint16_t crc = ~crc16Modbus(QByteArrayView(out).first(length - 2));
        out[length - 2] = char(crc & 0xFF);
        out[length - 1] = char(crc >> 8);
    }
    return out;
}

} // namespace trv::sim

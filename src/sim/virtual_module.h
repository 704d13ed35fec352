#pragma once

#include "generator.h"
#include "module_clock.h"
#include "module_protocol.h"
#include "module_registers.h"
#include "reply_fault.h"

#include <QList>
#include <QPair>
#include <QSet>

#include <optional>

namespace trv::sim {

// One module at one address: answers the requests addressed to it from its registers,
// runs its generator and clock, and keeps what tests ask about (writes, commands).
class VirtualModule {
public:
    VirtualModule(uint8_t address, uint16_t version);
    VirtualModule(const VirtualModule &) = delete;
    VirtualModule &operator=(const VirtualModule &) = delete;

    ModuleRegisters &registers() { return m_registers; }
    Generator &generator() { return m_generator; }
    // Where it answers now: parameter 71 moves it.
    uint8_t address() const;

    // One generator second; one second of the module clock.
    void step() { m_generator.step(); }
    void tick();
    // Re-publishes what the model drives (after a hold was released or a gain set).
    void refresh();

    void setFault(FaultKind kind, int count, int skip = 0, uint8_t exceptionCode = 0)
    {
        m_fault.set(kind, count, skip, exceptionCode);
    }
    void setExtraDelay(int ms) { m_extraDelayMs = ms; }
    int extraDelayMs() const { return m_extraDelayMs; }
    // A register whose writes are echoed but not stored (a memory cell that keeps
    // its old value); none clears them all.
    void addStuckRegister(int reg) { m_stuck.insert(reg); }
    void clearStuckRegisters() { m_stuck.clear(); }
    QList<QPair<int, uint16_t>> takeWrites();
    QList<int> takeCommands();

    // Serves a request addressed to it (isAddressedTo): the reply as its faults leave
    // it, or nothing when it sends none.
    std::optional<QByteArray> answer(const QByteArray &frame, const Request &request);

private:
    QByteArray reply(const QByteArray &frame, const Request &request);
    bool applyWrite(int reg, uint16_t value);
    void publishClock();

    uint8_t m_startAddress;
    ModuleRegisters m_registers;
    Generator m_generator;
    ModuleClock m_clock;
    ReplyFault m_fault;
    int m_extraDelayMs = 0;
    QSet<int> m_stuck;
    QList<QPair<int, uint16_t>> m_writes;
    QList<int> m_commands;
};

} // namespace trv::sim

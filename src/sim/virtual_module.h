#pragma once

#include "generator.h"
#include "module_clock.h"
#include "module_protocol.h"
#include "module_registers.h"
#include "pty_port.h"
#include "reply_fault.h"
#include "sim_options.h"
#include "tcp_line.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QTimer>

#include <memory>

namespace trv::sim {

// The module: takes requests off the line, answers them from its registers, runs
// the generator and the clock, and keeps what tests ask about (writes, commands).
class VirtualModule : public QObject {
    Q_OBJECT
public:
    explicit VirtualModule(const SimOptions &options, QObject *parent = nullptr);

    // Opens the line; false with error when the link cannot be published.
    bool start(QString *error);

    ModuleRegisters &registers() { return m_registers; }
    Generator &generator() { return m_generator; }
    uint8_t address() const;

    // Re-publishes what the model drives (after a hold was released or a gain set).
    void refresh();

    void setFault(FaultKind kind, int count, int skip = 0, uint8_t exceptionCode = 0)
    {
        m_fault.set(kind, count, skip, exceptionCode);
    }
    void setExtraDelay(int ms) { m_extraDelayMs = ms; }
    // A register whose writes are echoed but not stored (a memory cell that keeps
    // its old value); none clears them all.
    void addStuckRegister(int reg) { m_stuck.insert(reg); }
    void clearStuckRegisters() { m_stuck.clear(); }
    QList<QPair<int, uint16_t>> takeWrites();
    QList<int> takeCommands();

    void unplug();
    bool plug(QString *error);
    QString linkPath() const { return m_port.linkPath(); }
    // "tcp://127.0.0.1:PORT" when the module listens on TCP too; empty otherwise.
    QString tcpUrl() const { return m_tcp ? m_tcp->url() : QString(); }
    // Drops the TCP client now, or once afterReplies more replies have reached it.
    bool dropTcpClient(int afterReplies);

private:
    void onBytes(PacedLine &line, RequestAssembler &assembler, const QByteArray &bytes,
                 qint64 atNs);
    // The reply to a request for this module; empty when it gets none.
    QByteArray answer(const QByteArray &frame, const Request &request);
    bool applyWrite(int reg, uint16_t value);
    void publishClock();

    SimOptions m_options;
    ModuleRegisters m_registers;
    Generator m_generator;
    ModuleClock m_clock;
    PtyPort m_port;
    RequestAssembler m_assembler;
    std::unique_ptr<TcpLine> m_tcp;
    RequestAssembler m_tcpAssembler;
    ReplyFault m_fault;
    int m_extraDelayMs = 0;
    QSet<int> m_stuck;
    QList<QPair<int, uint16_t>> m_writes;
    QList<int> m_commands;
    QTimer m_stepTimer;
    QTimer m_clockTimer;
};

} // namespace trv::sim

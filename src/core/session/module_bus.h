#pragma once

#include "link/serial_link.h"
#include "monitor/poll_cycle.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

namespace trv {

class ServiceSession;

// Several modules on one line: the session's one link (one connection) serves every
// address, one exchange at a time, as the line is half duplex. Each module keeps its own
// polling state, so one that stops answering re-synchronises alone. A round polls every
// module in turn; rounds start every interval, or at once after a round that took longer,
// since the line cannot carry more. The session's own polling (the window's one module)
// is left alone.
class ModuleBus : public QObject {
    Q_OBJECT
public:
    // addresses: 1..254, each once, in polling order.
    ModuleBus(ServiceSession &session, const QList<int> &addresses, QObject *parent = nullptr);
    ~ModuleBus() override;

    const QList<int> &addresses() const { return m_addresses; }
    // The polling of one module of the line; its snapshots carry its address. For the
    // tests: views take the signals and the state below.
    monitor::PollCycle &poll(int address);
    // How the reads of the module's last polling tick ended (error None when they did).
    const LinkFault &measurementFault(int address) const;
    const LinkFault &statusFault(int address) const;
    // The AC system of the module's voltage layout (-1 before its first page entry).
    int acSystem(int address) const;
    // Milliseconds from the start of one round to the start of the next (default 1000).
    void setInterval(int ms) { m_intervalMs = ms; }
    int interval() const { return m_intervalMs; }

    // The live page entry of every module: the port opened and each caption block read.
    // A module whose read failed re-synchronises at its first tick.
    void enter();
    // How the caption read of the module's last page entry ended (error None: it was read).
    const LinkFault &entryFault(int address) const;
    // enter(), then the first round at once and one every interval until stop().
    void start();
    // No round starts any more and a re-synchronising tick opens no port; the round under
    // way ends after the module being polled (abort the link to end its wait).
    void stop();
    bool isRunning() const { return m_running; }
    // Polls every module once, in order.
    void runRound();
    // One tick of one module (a re-synchronisation when it needs one).
    void tick(int address);
    // How long the last round took.
    qint64 lastRoundMs() const { return m_lastRoundMs; }

signals:
    // Every module was polled once.
    void roundFinished();
    // A round in which every module answered took longer than the interval: the readings
    // come every roundMs, not every interval. Said once.
    void roundStretched(int modules, qint64 roundMs);
    // What each module's polling shows, tick by tick, with the module's address.
    void measurementsShown(int address, const trv::monitor::LabelTexts &labels);
    void statusShown(int address, const trv::monitor::StatusView &view);
    void captionsShown(int address, const trv::monitor::LabelTexts &captions);
    void snapshotTaken(int address, const trv::monitor::ReadingSnapshot &snapshot);
    // The module's readings are no longer current (true) or current again.
    void staleChanged(int address, bool stale);
    // polled: false for a re-synchronising tick.
    void tickFinished(int address, bool polled, bool measurementsOk, bool statusOk);

private:
    // The link's address becomes module i's: every request of its tick goes there.
    void select(int i);
    void pageEntry(int i);
    // The position of a listed address in polling order.
    qsizetype indexOf(int address) const;
    const monitor::PollCycle &pollAt(int address) const;

    ServiceSession &m_session;
    QList<int> m_addresses;
    QList<monitor::PollCycle *> m_polls; // by the index of the address
    QList<LinkFault> m_entryFaults;
    QTimer m_roundTimer;
    int m_intervalMs = 1000;
    bool m_running = false;
    bool m_stopped = false;
    bool m_inRound = false;
    bool m_stretchSaid = false;
    qint64 m_lastRoundMs = 0;
};

} // namespace trv

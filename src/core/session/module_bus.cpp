#include "module_bus.h"

#include "monitor/poll_cycle.h"
#include "service_session.h"

#include <algorithm>

namespace trv {

ModuleBus::ModuleBus(ServiceSession &session, const QList<int> &addresses, QObject *parent)
    : QObject(parent), m_session(session), m_addresses(addresses) {
    setObjectName(QStringLiteral("ModuleBus"));
    m_roundTimer.setSingleShot(true);
    // A coarse timer may fire 5 % late: a round every 1 s would drift by up to 50 ms.
    m_roundTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_roundTimer, &QTimer::timeout, this, &ModuleBus::runRound);
    for (int i = 0; i < m_addresses.size(); ++i) {
        auto *poll = new monitor::PollCycle(session.link(), this);
        poll->setLanguage(session.language());
        // A module that stopped answering is entered again alone, at its own turn.
        poll->setPageEntry([this, i] { pageEntry(i); });
        using monitor::PollCycle;
        const int a = m_addresses[i];
        connect(poll, &PollCycle::measurementsShown, this,
                [this, a](const monitor::LabelTexts &l) { emit measurementsShown(a, l); });
        connect(poll, &PollCycle::statusShown, this,
                [this, a](const monitor::StatusView &v) { emit statusShown(a, v); });
        connect(poll, &PollCycle::captionsShown, this,
                [this, a](const monitor::LabelTexts &c) { emit captionsShown(a, c); });
        connect(poll, &PollCycle::snapshotTaken, this,
                [this, a](const monitor::ReadingSnapshot &s) { emit snapshotTaken(a, s); });
        connect(poll, &PollCycle::staleChanged, this,
                [this, a](bool stale) { emit staleChanged(a, stale); });
        connect(poll, &PollCycle::tickFinished, this, [this, a](bool polled, bool m, bool st) {
            emit tickFinished(a, polled, m, st);
        });
        m_polls << poll;
        m_entryFaults << LinkFault{LinkError::NotOpen};
    }
}

ModuleBus::~ModuleBus() = default;

qsizetype ModuleBus::indexOf(int address) const {
    const qsizetype i = m_addresses.indexOf(address);
    Q_ASSERT(i >= 0);
    return i;
}

monitor::PollCycle &ModuleBus::poll(int address) {
    return *m_polls[indexOf(address)];
}

const monitor::PollCycle &ModuleBus::pollAt(int address) const {
    return *m_polls[indexOf(address)];
}

const LinkFault &ModuleBus::measurementFault(int address) const {
    return pollAt(address).measurementFault();
}

const LinkFault &ModuleBus::statusFault(int address) const {
    return pollAt(address).statusFault();
}

int ModuleBus::acSystem(int address) const {
    return pollAt(address).voltageColumn().acSystem();
}

void ModuleBus::select(int i) {
    m_session.setModuleAddress(uint8_t(m_addresses[i]));
}

void ModuleBus::pageEntry(int i) {
    // Once stopped, no port opens again: the reads fail at once on the closed port.
    if (!m_stopped)
        m_session.openPort(); // a failure shows at the first exchange
    monitor::PollCycle &poll = *m_polls[i];
    poll.applyPageEntryLayout(m_session.acSystemPosition());
    // Clears the re-synchronisation flag, or sets it again when the read fails.
    m_entryFaults[i] = poll.readCaptions() ? LinkFault{} : m_session.link().lastFault();
}

const LinkFault &ModuleBus::entryFault(int address) const {
    return m_entryFaults[indexOf(address)];
}

void ModuleBus::tick(int address) {
    const qsizetype i = m_addresses.indexOf(address);
    if (i < 0)
        return;
    select(int(i));
    m_polls[i]->Sample_Timer_Tick();
}

void ModuleBus::enter() {
    for (int i = 0; i < m_polls.size() && !m_stopped; ++i) {
        select(i);
        pageEntry(i);
    }
}

void ModuleBus::start() {
    m_running = true;
    enter();
    if (!m_stopped)
        m_roundTimer.start(0);
}

void ModuleBus::stop() {
    m_running = false;
    m_stopped = true;
    m_roundTimer.stop();
}

void ModuleBus::runRound() {
    // The exchanges wait with the event loop alive: a round never starts inside another.
    if (m_inRound)
        return;
    m_inRound = true;
    QElapsedTimer clock;
    clock.start();
    bool allAnswered = true;
    for (int i = 0; i < m_polls.size() && !m_stopped; ++i) {
        tick(m_addresses[i]);
        allAnswered = allAnswered && !m_polls[i]->isStale();
    }
    m_inRound = false;
    m_lastRoundMs = clock.elapsed();
    // The period runs from the start of a round; a round longer than it is followed at once.
    if (m_running && !m_stopped)
        m_roundTimer.start(int(std::max<qint64>(0, m_intervalMs - m_lastRoundMs)));
    // Time-outs of a silent module stretch a round too; its own notes say that.
    if (m_lastRoundMs > m_intervalMs && allAnswered && !m_stretchSaid && !m_stopped) {
        m_stretchSaid = true;
        emit roundStretched(int(m_polls.size()), m_lastRoundMs);
    }
    emit roundFinished();
}

} // namespace trv

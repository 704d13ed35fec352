#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace trv::sim {

class SimLine;
class VirtualModule;

// Commands on standard input, one a line, each answered by exactly one line that
// starts with "ok" or "error". Tests drive the modules through it while they run: the
// module commands act on the chosen module ("module N"), the first one at the start.
class ControlChannel : public QObject {
    Q_OBJECT
public:
    ControlChannel(SimLine &line, bool exitOnEof, QObject *parent = nullptr);

    // Reads commands from standard input.
    void listen();
    // The answer to one command line (without its newline).
    QByteArray execute(const QByteArray &line);

signals:
    void quitRequested();

private:
    void readInput();
    void endOfInput();

    SimLine &m_line;
    VirtualModule *m_chosen;
    bool m_exitOnEof;
    bool m_quitting = false;
    bool m_discarding = false; // inside an over-long line, up to its newline
    QByteArray m_pending;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace trv::sim

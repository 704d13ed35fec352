#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace trv::sim {

class VirtualModule;

// Commands on standard input, one a line, each answered by exactly one line that
// starts with "ok" or "error". Tests drive the module through it while it runs.
class ControlChannel : public QObject {
    Q_OBJECT
public:
    ControlChannel(VirtualModule &module, bool exitOnEof, QObject *parent = nullptr);

    void listen();
    // The answer to one command line (without its newline).
    QByteArray execute(const QByteArray &line);

signals:
    void quitRequested();

private:
    void readInput();
    void endOfInput();

    VirtualModule &m_module;
    bool m_exitOnEof;
    bool m_quitting = false;
    bool m_discarding = false; // inside an over-long line, up to its newline
    QByteArray m_pending;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace trv::sim

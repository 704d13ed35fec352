#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace trv::cli {

// SIGINT and SIGTERM as a request to stop: the handler only notes the signal and writes a
// byte that the event loop picks up, so the work ends between two exchanges and says what
// was done. A second signal while stopping ends the program at once (exit 128 + signal),
// for a stop that waits on something slow. One at a time; the default handling returns
// when it is destroyed.
class StopSignal : public QObject {
    Q_OBJECT
public:
    StopSignal();
    ~StopSignal() override;

    // The first signal that came, 0 while none did. Safe to ask from anywhere, also in the
    // middle of an exchange: it is set by the handler itself.
    int signalNumber() const;
    bool requested() const { return signalNumber() != 0; }
    // What a shell reports for a program that signal ended: 130 for SIGINT, 143 for SIGTERM.
    int exitCode() const { return 128 + signalNumber(); }

signals:
    // Delivered by the event loop, also a nested one (an exchange waiting).
    void received(int signal);

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace trv::cli

#pragma once

#include "virtual_modules.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace trv::test {

// Runs trv572-sim on a pseudo-terminal published in a private temporary folder,
// and talks to its control channel (stdin). Waits on the simulator's own
// "ready" line, never on a fixed sleep.
class SimProcess : public VirtualModules {
public:
    explicit SimProcess(QStringList extraArgs = {});
    ~SimProcess() override;

    bool start() override;
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QString device() const override { return m_link; }
    // "tcp://127.0.0.1:PORT" of a module started with --tcp, from its ready line.
    QString tcpUrl() const { return m_tcpUrl; }
    int tcpPort() const { return m_tcpUrl.section(u':', -1).toInt(); }
    // Sends one control line and waits for its one-line answer ("ok ..." or "error ...").
    QString control(const QString &line, int timeoutMs = 3000) override;
    // Ends the simulator; the pseudo-terminal vanishes with it.
    void kill();
    // Asks it to end (SIGTERM) as a service manager would; its exit code, -1 if it hung.
    int terminate(int timeoutMs = 3000);
    // Waits for it to end by itself (after "quit"); its exit code, -1 if it did not.
    int waitForExit(int timeoutMs = 3000);
    // Ends its standard input.
    void closeControl() { m_process.closeWriteChannel(); }
    // Lines the simulator printed that are not answers (traces of frames).
    QStringList trace() const override { return m_trace; }
    void clearTrace() override { m_trace.clear(); }

private:
    QString readLine(int timeoutMs);

    QTemporaryDir m_dir;
    QString m_link;
    QString m_tcpUrl;
    QStringList m_args;
    QProcess m_process;
    QStringList m_trace;
};

} // namespace trv::test

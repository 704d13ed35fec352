/*
 * Starts the simulator as a child process and drives it line by line over its standard streams.
 * The link path sits inside a temporary folder, and the caller's extra arguments follow it. start
 * waits for the simulator's first output line and keeps its third space-separated word as the TCP
 * URL. control writes one line, then reads lines until one begins with "ok" or "error", keeping
 * the others as trace. readLine is the one blocking read that both use; it is bounded by a
 * deadline and by the process still running. The destructor always goes through kill.
 */
#include "sim_process.h"

#include <QDeadlineTimer>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace trv::test {

SimProcess::SimProcess(QStringList extraArgs) : m_args(std::move(extraArgs))
{
    // The link path lives inside m_dir, so the pseudo-terminal's entry is removed along with the
    // temporary folder.
    m_link = m_dir.filePath("trv572");
    // The simulator's stderr goes straight to the test's stderr, so readLine only ever parses its
    // stdout.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // A test that crashes must not leave modules behind: they end with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
}

SimProcess::~SimProcess() { kill(); }

bool SimProcess::start()
{
    m_process.start(TRV572_SIM_PATH, QStringList{"--link", m_link} + m_args);
    if (!m_process.waitForStarted(5000))
        return false;
    const QString ready = readLine(5000);
    if (!ready.startsWith("ready"))
        return false;
    // Takes the third space-separated word of the ready line; if the line has fewer words, the URL
    // stays empty.
    m_tcpUrl = ready.section(u' ', 2, 2);
    return true;
}

QString SimProcess::readLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine()) {
        // Returns at once once the process has stopped rather than waiting out the deadline; the
        // empty string is what control hands back as failure.
        if (m_process.state() != QProcess::Running || deadline.hasExpired())
            return {};
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

QString SimProcess::control(const QString &line, int timeoutMs)
{
    m_process.write((line + '\n').toUtf8());
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QString answer = readLine(int(deadline.remainingTime()));
        // Empty means timeout or exit. Any other line that is not an answer is trace, and reading
        // goes on under the same deadline.
        if (answer.isEmpty() || answer.startsWith("ok") || answer.startsWith("error"))
            return answer;
        m_trace << answer;
    }
}

int SimProcess::waitForExit(int timeoutMs)
{
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return -1;
    // A crash reports -1, the same value as a timeout.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

int SimProcess::terminate(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return -1;
    m_process.terminate();
    return waitForExit(timeoutMs);
}

void SimProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waits so that the process has finished before the destructor returns; the result is not
    // checked.
    m_process.waitForFinished(3000);
}

} // namespace trv::test

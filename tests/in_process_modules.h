#pragma once

#include "virtual_modules.h"

#include <memory>

namespace trv::sim {
class InProcessLine;
}

namespace trv::test {

// trv572-sim's modules on a line inside the test's own process, reached as the device
// "sim://NAME": no process to start, no pseudo-terminal, and replies at once unless
// pacing is asked for (then at 9600 baud, as trv572-sim paces them). Takes trv572-sim's
// options except --link and --tcp; like trv572-sim it paces unless told --no-pacing.
// The modules run on this thread's event loop: they answer while the test waits in one
// (an exchange, QSignalSpy::wait), never while it blocks.
class InProcessModules : public VirtualModules {
public:
    explicit InProcessModules(QStringList args = {});
    ~InProcessModules() override;

    bool start() override;
    QString device() const override;
    QString control(const QString &line, int timeoutMs = 3000) override;
    QStringList trace() const override { return m_trace; }
    void clearTrace() override { m_trace.clear(); }

    // The line itself (its modules' registers and logs); null before start().
    sim::InProcessLine *line() const { return m_line.get(); }

private:
    QStringList m_args;
    QString m_name;
    std::unique_ptr<sim::InProcessLine> m_line;
    QStringList m_trace;
};

} // namespace trv::test

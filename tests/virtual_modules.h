#pragma once

#include <QString>
#include <QStringList>

namespace trv::test {

// Virtual modules a test drives: a device the tool opens, trv572-sim's control commands
// and its trace. SimProcess runs them in trv572-sim behind a pseudo-terminal (the serial
// transport end to end, or a tool run as a process); InProcessModules runs the same
// modules in the test's own process, for everything above the link.
class VirtualModules {
public:
    virtual ~VirtualModules() = default;

    virtual bool start() = 0;
    virtual QString device() const = 0;
    // Sends one control line and returns its one-line answer ("ok ..." or "error ...").
    virtual QString control(const QString &line, int timeoutMs = 3000) = 0;
    // The "rx HEX" and "tx HEX" lines of --trace so far.
    virtual QStringList trace() const = 0;
    virtual void clearTrace() = 0;
};

} // namespace trv::test

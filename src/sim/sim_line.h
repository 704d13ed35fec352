#pragma once

#include <QString>

namespace trv::sim {

class ModuleBus;

// A line of virtual modules as the control commands see it: the modules on it, and the
// carrier that can be unplugged and plugged again.
class SimLine {
public:
    virtual ~SimLine() = default;

    virtual ModuleBus &bus() = 0;
    // Closes the carrier, as an unplugged adapter; the modules keep running.
    virtual void unplug() = 0;
    // Opens it again; false with why in error.
    virtual bool plug(QString *error) = 0;
    // Where a client reaches the line (what "ready" and "plug" name).
    virtual QString where() const = 0;
    // Drops the network client now, or once afterReplies more replies have reached it;
    // false when the line has no network side.
    virtual bool dropClient(int afterReplies)
    {
        Q_UNUSED(afterReplies);
        return false;
    }
};

} // namespace trv::sim

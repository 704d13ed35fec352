#pragma once

#include "port_map.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// What a port of the list is, and noticing adapters that come and go.
namespace trv {

struct PortDescription {
    QString device;       // "/dev/ttyUSB0", "COM3"
    QString description;  // "CP2102 USB to UART Bridge Controller"
    QString manufacturer; // "Silicon Labs"
    QString serialNumber;
    bool present = false; // the system lists the device (a pseudo-terminal is never listed)
};

// Looks the device up among the system's serial ports (symbolic links resolved).
PortDescription describePort(const QString &device);
// One line for people: "/dev/ttyUSB0, CP2102 USB to UART Bridge Controller, Silicon Labs,
// serial 0001"; the parts the system does not know are left out.
QString portDescriptionText(const PortDescription &port);

// Watches the system's serial ports and the devices of the port map, and says when the set
// changes (an adapter plugged in or pulled out, a virtual module started or stopped). Listing the ports every two seconds costs a directory scan, nothing a
// core notices; an event from the platform would need a different mechanism per system.
class PortWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervalMs = 2000;
    explicit PortWatch(const PortMap &map, QObject *parent = nullptr);
    void start();
    void stop() { m_timer.stop(); }
    // The system's ports and the mapped devices that exist now, sorted.
    QStringList presentPorts() const;
    // Looks now rather than at the next interval.
    void check();

signals:
    void portsChanged();

private:
    PortMap m_map;
    QTimer m_timer;
    QStringList m_last;
};

} // namespace trv

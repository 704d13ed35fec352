#pragma once

#include "port_map.h"

#include <QFileSystemWatcher>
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
// changes (an adapter plugged in or pulled out, a virtual module started or stopped). Every
// two seconds it looks whether the mapped devices exist (cheap). Listing the system's ports
// asks udev about every terminal and costs several milliseconds, so where the system tells
// of changes to /dev (inotify) the list is taken again only after one; elsewhere it is
// taken every two seconds.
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
    // How often check() listed the system's ports (the costly part).
    int systemScans() const { return m_systemScans; }

signals:
    void portsChanged();

private:
    QStringList systemPorts() const;

    PortMap m_map;
    QTimer m_timer;
    QStringList m_last;
    QFileSystemWatcher *m_devWatch = nullptr; // null where /dev cannot be watched
    QStringList m_systemPorts;
    bool m_systemPortsStale = true;
    int m_systemScans = 0;
};

} // namespace trv

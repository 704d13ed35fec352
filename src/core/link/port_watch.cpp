#include "port_watch.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace trv {

PortDescription describePort(const QString &device) {
    PortDescription out;
    out.device = device;
    const QString canonical = QFileInfo(device).canonicalFilePath();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString location = info.systemLocation();
        if (location != device && (canonical.isEmpty() || location != canonical) &&
            info.portName() != device)
            continue;
        out.present = true;
        out.description = info.description();
        out.manufacturer = info.manufacturer();
        out.serialNumber = info.serialNumber();
        break;
    }
    return out;
}

QString portDescriptionText(const PortDescription &port) {
    QStringList parts{port.device};
    if (!port.description.isEmpty())
        parts << port.description;
    if (!port.manufacturer.isEmpty() && port.manufacturer != port.description)
        parts << port.manufacturer;
    if (!port.serialNumber.isEmpty())
        parts << QStringLiteral("serial %1").arg(port.serialNumber);
    return parts.join(QStringLiteral(", "));
}

PortWatch::PortWatch(const PortMap &map, QObject *parent) : QObject(parent), m_map(map) {
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &PortWatch::check);
#ifdef Q_OS_LINUX
    auto *watcher = new QFileSystemWatcher(this);
    if (watcher->addPath(QStringLiteral("/dev"))) {
        m_devWatch = watcher;
        connect(watcher, &QFileSystemWatcher::directoryChanged, this,
                [this] { m_systemPortsStale = true; });
    } else {
        delete watcher;
    }
#endif
}

void PortWatch::start() {
    m_last = presentPorts();
    m_timer.start();
}

QStringList PortWatch::systemPorts() const {
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.systemLocation();
    return names;
}

QStringList PortWatch::presentPorts() const {
    QStringList names = systemPorts();
    for (const QString &device : m_map.devices())
        if (QFileInfo::exists(device))
            names << device;
    names.sort();
    names.removeDuplicates();
    return names;
}

void PortWatch::check() {
    if (m_systemPortsStale || !m_devWatch) {
        m_systemPorts = systemPorts();
        m_systemPortsStale = false;
        ++m_systemScans;
    }
    QStringList now = m_systemPorts;
    for (const QString &device : m_map.devices())
        if (QFileInfo::exists(device))
            now << device;
    now.sort();
    now.removeDuplicates();
    if (now == m_last)
        return;
    m_last = now;
    emit portsChanged();
}

} // namespace trv

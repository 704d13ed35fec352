#pragma once

#include <QMap>
#include <QString>

namespace trv {

constexpr int FirstComPort = 1;
constexpr int LastComPort = 16;

// Maps the COM numbers of the port list to devices of this platform.
//
// Default table (no set-up needed): COM1..COM8 = /dev/ttyUSB0..7 (USB adapters,
// what technicians plug in), COM9..COM12 = /dev/ttyACM0..3, COM13..COM16 =
// /dev/ttyS0..3 (on-board ports, which often exist without hardware, so they
// come last). On Windows COMn is COMn itself.
//
// Overrides, later ones winning: a file "ports.conf" beside the program, the
// file <user config dir>/trv572/ports.conf, then the environment variable
// TRV572_PORTS. Files hold lines "COM3=/dev/ttyUSB5" ('#' starts a comment);
// the variable holds the same pairs separated by ';' or ','.
class PortMap {
public:
    // The table in force for this process (defaults and every override).
    static PortMap system();

    static PortMap defaults();
    // Applies "COMn=DEVICE" pairs; malformed entries are skipped.
    void applyText(const QString &text);

    QString device(int comNo) const { return m_devices.value(comNo); }
    const QMap<int, QString> &devices() const { return m_devices; }

private:
    QMap<int, QString> m_devices;
};

// The number after "COM" in a port-list entry ("COM12" -> 12); 0 when there is none.
int comNumberOf(const QString &entry);
QString comEntry(int comNo);

} // namespace trv

#pragma once

#include "base/failure.h"

#include <QList>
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
// Overrides, later ones winning: the system's ports.conf (/etc/trv572/ports.conf for an
// installed program, beside the program otherwise: AppPaths::portsFileFor), the
// file <user config dir>/trv572/ports.conf, then the environment variable
// TRV572_PORTS. Files hold lines "COM3=/dev/ttyUSB5" ('#' starts a comment);
// the variable holds the same pairs separated by ';' or ','.
//
// A ports.conf that is not a regular file of at most PortsFileLimit bytes (a FIFO, a
// device, a folder, a huge file) is skipped, and problems() says why.

// Sixteen "COMn=DEVICE" lines and comments; a bigger file is not one a person wrote.
constexpr qint64 PortsFileLimit = 64 * 1024;

struct PortFileProblem {
    QString path;
    Failure reason;
};

class PortMap {
public:
    // The table in force for this process (defaults and every override).
    static PortMap system();

    static PortMap defaults();
    // Applies "COMn=DEVICE" pairs; malformed entries are skipped.
    void applyText(const QString &text);
    // Applies the ports.conf at path, if there is one; false when it was skipped.
    bool applyFile(const QString &path);
    // The files skipped so far, in the order they were met.
    const QList<PortFileProblem> &problems() const { return m_problems; }

    QString device(int comNo) const { return m_devices.value(comNo); }
    const QMap<int, QString> &devices() const { return m_devices; }

private:
    QMap<int, QString> m_devices;
    QList<PortFileProblem> m_problems;
};

// The number after "COM" in a port-list entry ("COM12" -> 12); 0 when there is none.
int comNumberOf(const QString &entry);
QString comEntry(int comNo);

} // namespace trv

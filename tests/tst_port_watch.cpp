// Ports that follow the hardware: a device that appears or vanishes is noticed within one
// interval; descriptions of devices the system does not list still name the device.
#include "link/port_watch.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace trv;

class TestPortWatch : public QObject {
    Q_OBJECT
private slots:
    void noticesADeviceComingAndGoing() {
        QTemporaryDir dir;
        const QString device = dir.filePath("ttyFAKE0");
        PortMap map;
        map.applyText(QStringLiteral("COM1=%1").arg(device));
        PortWatch watch(map);
        QSignalSpy changed(&watch, &PortWatch::portsChanged);
        watch.start();
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(changed.wait(PortWatch::IntervalMs + 1000));
        QVERIFY(watch.presentPorts().contains(device));
        QFile::remove(device);
        QVERIFY(changed.wait(PortWatch::IntervalMs + 1000));
        QVERIFY(!watch.presentPorts().contains(device));
    }

    // Listing the system's ports costs milliseconds of udev work: a tick lists them again
    // only after /dev changed, so a window left open costs nothing measurable.
    void ticksListTheSystemPortsOnlyAfterAChange() {
#ifdef Q_OS_LINUX
        QTemporaryDir dir;
        PortMap map;
        map.applyText(QStringLiteral("COM1=%1").arg(dir.filePath("ttyFAKE1")));
        PortWatch watch(map);
        watch.start();
        watch.check();
        const int scans = watch.systemScans();
        QVERIFY(scans >= 1);
        for (int i = 0; i < 5; ++i)
            watch.check();
        QCOMPARE(watch.systemScans(), scans);
#else
        QSKIP("/dev is watched on Linux only");
#endif
    }

    void descriptionOfAnUnlistedDevice() {
        const PortDescription d = describePort(QStringLiteral("/tmp/no-such-tty"));
        QVERIFY(!d.present);
        QCOMPARE(portDescriptionText(d), QStringLiteral("/tmp/no-such-tty"));
        PortDescription usb{"/dev/ttyUSB0", "CP2102 USB to UART Bridge Controller", "Silicon Labs",
                            "0001", true};
        QCOMPARE(portDescriptionText(usb),
                 QStringLiteral("/dev/ttyUSB0, CP2102 USB to UART Bridge Controller, Silicon Labs, "
                                "serial 0001"));
    }
};

QTEST_GUILESS_MAIN(TestPortWatch)
#include "tst_port_watch.moc"

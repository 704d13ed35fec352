#pragma once

#include "transport.h"

#include <QList>
#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>

namespace trv {

enum class PortState;

// A serial port at the module's line settings ("9600,n,8,2").
class SerialTransport : public Transport {
    Q_OBJECT
public:
    explicit SerialTransport(QObject *parent = nullptr);
    ~SerialTransport() override;

    // Opens the device (by its resolved name) with the line settings; the state says why
    // it did not open.
    PortState open(const QString &device);

    bool isOpen() const override { return m_port.isOpen(); }
    void close() override;
    bool send(const QByteArray &frame) override;
    qint64 available() const override { return m_port.bytesAvailable(); }
    QByteArray take(qint64 max) override;
    qint64 discardInput() override;
    void setWakeCount(int bytes) override;
    void setReadWatch(bool on) override;

    // Opens and closes the device once: usable, in use, not permitted, missing, no terminal.
    static PortState probe(const QString &device);

private:
    void handleError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QList<QPointer<QSocketNotifier>> m_unwatched; // the port's read notifiers turned off
};

} // namespace trv

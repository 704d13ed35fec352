#include "ctl_process.h"

#include "link/port_map.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace trv::test {

QProcessEnvironment isolatedPorts(const QString &pairs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList ports;
    for (int n = FirstComPort; n <= LastComPort; ++n)
        ports << QStringLiteral("COM%1=/nonexistent/tty%1").arg(n);
    if (!pairs.isEmpty())
        ports << pairs;
    env.insert(QStringLiteral("TRV572_PORTS"), ports.join(';'));
    return env;
}

CtlRun runCtl(const QStringList &args, const QString &pairs, int timeoutMs,
              const QByteArray &input) {
    QProcess p;
    p.setProcessEnvironment(isolatedPorts(pairs));
    p.start(TRV572CTL_PATH, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs))
        return {};
    return {true, p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

CtlRun runCtlServing(const QStringList &args, const QString &pairs, int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(isolatedPorts(pairs));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    p.start(TRV572CTL_PATH, args);
    p.closeWriteChannel();
    timer.start(timeoutMs);
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {true, p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace trv::test

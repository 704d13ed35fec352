#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace trv::test {

// What one run of trv572ctl did.
struct CtlRun {
    bool finished = false; // false: it did not end in time (and was killed)
    int code = -1;
    QString out;
    QString err;
};

// This process's environment, but TRV572_PORTS leads every COM number nowhere except the
// "COMn=DEVICE" pairs given (';'-separated): nothing of the machine's own ports leaks in.
QProcessEnvironment isolatedPorts(const QString &pairs = {});

// Runs trv572ctl with args in isolatedPorts(pairs), input on its standard input, and
// waits for it to end.
CtlRun runCtl(const QStringList &args, const QString &pairs = {}, int timeoutMs = 20000,
              const QByteArray &input = {});

// The same, waiting in an event loop: peers and proxies of this process (HostilePeer,
// DelayProxy) keep serving while it runs.
CtlRun runCtlServing(const QStringList &args, const QString &pairs = {}, int timeoutMs = 20000);

} // namespace trv::test

#include "broker_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace trv::test {
namespace {

QString brokerProgram() {
    QString path = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(
            QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

void endWithParent(QProcess &process) {
#ifdef Q_OS_LINUX
    // A test that crashes must not leave a broker behind.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#else
    Q_UNUSED(process);
#endif
}

} // namespace

int freeLoopbackPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

BrokerProcess::BrokerProcess() {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    endWithParent(m_process);
}

BrokerProcess::~BrokerProcess() {
    stop();
}

bool BrokerProcess::available() {
    return !brokerProgram().isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("mosquitto_sub")).isEmpty();
}

bool BrokerProcess::start(const QStringList &users) {
    if (m_port == 0)
        m_port = freeLoopbackPort();
    QByteArray config =
        m_head + "listener " + QByteArray::number(m_port) + " 127.0.0.1\n" + "log_dest stdout\n";
    config += m_persistent ? "persistence true\npersistence_location " +
                                 QFile::encodeName(m_dir.path()) + "/\n"
                           : QByteArray("persistence false\n");
#ifdef Q_OS_UNIX
    // Started as root, mosquitto drops to its own user, who cannot read our private folder.
    if (::geteuid() == 0)
        config += "user root\n";
#endif
    if (users.isEmpty()) {
        config += "allow_anonymous true\n";
    } else {
        const QString passwords = m_dir.filePath(QStringLiteral("passwords"));
        QFile::remove(passwords);
        for (const QString &pair : users) {
            const QStringList parts = pair.split(u':');
            QStringList args{"-b", passwords, parts.value(0), parts.value(1)};
            if (!QFile::exists(passwords))
                args.prepend(QStringLiteral("-c"));
            if (QProcess::execute(QStringLiteral("mosquitto_passwd"), args) != 0)
                return false;
        }
        config += "allow_anonymous false\npassword_file " + QFile::encodeName(passwords) + '\n';
    }
    config += m_tail;
    const QString configPath = m_dir.filePath(QStringLiteral("mosquitto.conf"));
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
        return false;
    file.close();

    m_process.start(brokerProgram(), {"-c", configPath});
    if (!m_process.waitForStarted(5000))
        return false;
    // Ready once it takes a connection.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(200))
            return true;
        m_process.waitForReadyRead(50);
    }
    qWarning("mosquitto did not start: %s", m_process.readAll().constData());
    return false;
}

void BrokerProcess::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

Subscriber::Subscriber(int port, QString filter) : m_port(port), m_filter(std::move(filter)) {
    endWithParent(m_process);
}

Subscriber::~Subscriber() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool Subscriber::start() {
    // -v: "topic payload" per line; payloads here are one-line texts.
    const QString probe = QStringLiteral("trv572-test/probe");
    QStringList args{"-h",     "127.0.0.1", "-p", QString::number(m_port), "-q", "1", "-v", "-t",
                     m_filter, "-t",        probe};
    if (!m_clientId.isEmpty())
        args << "-i" << m_clientId << "-c";
    m_process.start(QStringLiteral("mosquitto_sub"), args);
    if (!m_process.waitForStarted(5000))
        return false;
    // Subscribed once a message of our own comes back through the broker.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QProcess::execute(
            QStringLiteral("mosquitto_pub"),
            {"-h", "127.0.0.1", "-p", QString::number(m_port), "-t", probe, "-m", "ready"});
        if (waitFor([&](const QString &l) { return l.startsWith(probe); }, 300))
            return true;
    }
    return false;
}

bool Subscriber::pump(int waitMs) {
    if (m_process.state() != QProcess::Running && !m_process.bytesAvailable())
        return false;
    if (!m_process.canReadLine())
        m_process.waitForReadyRead(std::min(waitMs, 100));
    while (m_process.canReadLine())
        m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
    return true;
}

QStringList Subscriber::lines() {
    pump(0);
    return m_lines;
}

QStringList Subscriber::payloads(const QString &topic) {
    QStringList out;
    const QString head = topic + u' ';
    for (const QString &line : lines()) {
        if (line.startsWith(head))
            out << line.mid(head.size());
    }
    return out;
}

} // namespace trv::test

#include "tcp_line.h"

namespace trv::sim {

TcpLine::TcpLine(quint16 port, QObject *parent) : PacedLine(parent), m_port(port)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpLine::accept);
}

TcpLine::~TcpLine() { close(); }

bool TcpLine::open(QString *error)
{
    if (isOpen())
        return true;
    // Loopback only: the simulator is a test fixture, not a service for the network.
    if (!m_server.listen(QHostAddress::LocalHost, m_port)) {
        *error = QStringLiteral("cannot listen on TCP port %1: %2")
                     .arg(m_port)
                     .arg(m_server.errorString());
        return false;
    }
    m_port = m_server.serverPort();
    return true;
}

void TcpLine::close()
{
    m_server.close();
    disconnectClient();
}

QString TcpLine::url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }

void TcpLine::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        disconnectClient();
        m_client = socket;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, &TcpLine::readClient);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket != m_client)
                return;
            m_client = nullptr;
            dropQueue();
            socket->deleteLater();
            emit clientChanged();
        });
        emit clientChanged();
    }
}

void TcpLine::disconnectClient(bool graceful)
{
    m_dropAfter = -1;
    m_dropWhenDrained = false;
    dropQueue();
    if (QTcpSocket *socket = m_client) {
        m_client = nullptr;
        socket->disconnect(this);
        if (graceful) {
            // What the socket still holds goes out before the close.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
        } else {
            socket->abort();
            socket->deleteLater();
        }
        emit clientChanged();
    }
}

void TcpLine::readClient()
{
    if (!m_client)
        return;
    const QByteArray bytes = m_client->readAll();
    if (!bytes.isEmpty())
        emit received(bytes, now());
}

qsizetype TcpLine::writeSome(const char *data, qsizetype size)
{
    if (!m_client)
        return -1;
    const qint64 n = m_client->write(data, size);
    m_client->flush();
    return n;
}

void TcpLine::dropClient(int afterReplies)
{
    if (afterReplies <= 0) {
        disconnectClient();
        return;
    }
    m_dropAfter = afterReplies;
}

void TcpLine::replyQueued()
{
    if (m_dropAfter > 0 && --m_dropAfter == 0) {
        m_dropAfter = -1;
        m_dropWhenDrained = true; // once its last byte has left
        if (idle())
            drained();
    }
}

void TcpLine::drained()
{
    if (m_dropWhenDrained)
        disconnectClient(true);
}

} // namespace trv::sim

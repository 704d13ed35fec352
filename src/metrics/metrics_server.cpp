#include "metrics_server.h"

#include "metrics_text.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>

namespace trv::metrics {

std::optional<ListenAddress> parseListenAddress(const QString &text, QString *error) {
    QString host;
    QString port = text;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0 || text.mid(close + 1, 1) != QLatin1String(":")) {
            *error = QStringLiteral("takes [HOST:]PORT with an IPv6 host in brackets "
                                    "([::1]:9572), not %1")
                         .arg(text);
            return std::nullopt;
        }
        host = text.mid(1, close - 1);
        port = text.mid(close + 2);
    } else if (text.count(u':') == 1) {
        host = text.section(u':', 0, 0);
        port = text.section(u':', 1);
    } else if (text.contains(u':')) {
        *error = QStringLiteral("takes an IPv6 host in brackets ([::1]:9572), not %1").arg(text);
        return std::nullopt;
    }
    ListenAddress out;
    bool ok = false;
    const uint number = port.toUInt(&ok);
    if (!ok || number > 65535 || port.startsWith(u'+')) {
        *error = QStringLiteral("takes a port from 0 to 65535, not \"%1\"").arg(port);
        return std::nullopt;
    }
    out.port = quint16(number);
    if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        out.host = QHostAddress(QHostAddress::LocalHost);
    } else if (!out.host.setAddress(host)) {
        *error = QStringLiteral("takes an IP address as its host (127.0.0.1, 0.0.0.0, [::1]), "
                                "not %1")
                     .arg(host);
        return std::nullopt;
    }
    return out;
}

MetricsServer::MetricsServer(std::function<QByteArray()> page, QObject *parent)
    : QObject(parent), m_page(std::move(page)), m_http(std::make_unique<QHttpServer>()) {
    m_http->route("/metrics", QHttpServerRequest::Method::Get,
                  [this] { return QHttpServerResponse(ContentType, m_page()); });
}

MetricsServer::~MetricsServer() = default;

bool MetricsServer::listen(const ListenAddress &address, QString *error) {
    // A server of our own: its error says why the port could not be had.
    auto tcp = std::make_unique<QTcpServer>();
    if (!tcp->listen(address.host, address.port)) {
        *error = tcp->errorString();
        return false;
    }
    m_tcp = tcp.release();
    m_http->bind(m_tcp); // takes it as its child
    return true;
}

QString MetricsServer::url() const {
    if (!m_tcp)
        return {};
    const QHostAddress host = m_tcp->serverAddress();
    const QString shown = host.protocol() == QAbstractSocket::IPv6Protocol
                              ? '[' + host.toString() + ']'
                              : host.toString();
    return QStringLiteral("http://%1:%2/metrics").arg(shown).arg(m_tcp->serverPort());
}

} // namespace trv::metrics

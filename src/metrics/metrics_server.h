#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QHttpServer;
class QTcpServer;

// The /metrics endpoint: an HTTP server (Qt HTTP Server) that answers GET /metrics with a
// page built at each scrape. It keeps no state of its own.
namespace trv::metrics {

struct ListenAddress {
    QHostAddress host;
    quint16 port = 0; // 0: any free port (the server says which)
};

// "[HOST:]PORT": an IPv4 address, "[IPv6]" or "localhost", then the port (0..65535). No host
// (":9572" or "9572") is the loopback address: the page is open to anyone who reaches the
// port, so reaching it from elsewhere is asked for by naming an address (0.0.0.0 for every
// one). Host names other than localhost are refused: a name that resolves to several
// addresses would leave unclear where the page is served. nullopt with a reason.
std::optional<ListenAddress> parseListenAddress(const QString &text, QString *error);

class MetricsServer : public QObject {
    Q_OBJECT
public:
    // page: builds the text at each scrape.
    explicit MetricsServer(std::function<QByteArray()> page, QObject *parent = nullptr);
    ~MetricsServer() override;

    // false with the system's reason ("The bound address is already in use").
    bool listen(const ListenAddress &address, QString *error);
    // "http://127.0.0.1:9572/metrics", "http://[::1]:9572/metrics"
    QString url() const;

private:
    std::function<QByteArray()> m_page;
    std::unique_ptr<QHttpServer> m_http;
    QTcpServer *m_tcp = nullptr; // owned by m_http once bound
};

} // namespace trv::metrics

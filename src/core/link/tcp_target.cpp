#include "tcp_target.h"

#include <QRegularExpression>

namespace trv {

bool isTcpUrl(const QString &device)
{
    return device.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive);
}

std::optional<TcpTarget> parseTcpUrl(const QString &device, QString *error)
{
    static const QRegularExpression form(
        QStringLiteral("^tcp://(?:\\[([0-9A-Fa-f:.%]+)\\]|([A-Za-z0-9._-]+)):(\\d{1,5})"
                       "(?:\\?latency=(\\d{1,6}))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = form.match(device.trimmed());
    if (!m.hasMatch()) {
        *error = QStringLiteral("\"%1\" is not of the form tcp://HOST:PORT[?latency=MS]")
                     .arg(device);
        return std::nullopt;
    }
    TcpTarget target;
    target.host = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    const int port = m.captured(3).toInt();
    if (port < 1 || port > 65535) {
        *error = QStringLiteral("\"%1\": the TCP port must be 1..65535").arg(device);
        return std::nullopt;
    }
    target.port = quint16(port);
    if (!m.captured(4).isEmpty()) {
        target.latencyMs = m.captured(4).toInt();
        if (target.latencyMs > MaxLatencyAllowanceMs) {
            *error = QStringLiteral("\"%1\": the latency allowance must be 0..%2 ms")
                         .arg(device)
                         .arg(MaxLatencyAllowanceMs);
            return std::nullopt;
        }
    }
    return target;
}

} // namespace trv

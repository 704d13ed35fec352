#include "tcp_target.h"

#include <QRegularExpression>

namespace trv {

bool isTcpUrl(const QString &device)
{
    return device.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive);
}

std::optional<TcpTarget> parseTcpUrl(const QString &device, Failure *error) {
    static const QRegularExpression form(
        QStringLiteral("^tcp://(?:\\[([0-9A-Fa-f:.%]+)\\]|([A-Za-z0-9._-]+)):(\\d{1,5})"
                       "(?:\\?latency=(\\d{1,6}))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = form.match(device.trimmed());
    if (!m.hasMatch()) {
        *error = {FailureCode::TcpBadUrl, {device}};
        return std::nullopt;
    }
    TcpTarget target;
    target.host = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    const int port = m.captured(3).toInt();
    if (port < 1 || port > 65535) {
        *error = {FailureCode::TcpBadPort, {device}};
        return std::nullopt;
    }
    target.port = quint16(port);
    if (!m.captured(4).isEmpty()) {
        target.latencyMs = m.captured(4).toInt();
        if (target.latencyMs > MaxLatencyAllowanceMs) {
            *error = {FailureCode::TcpBadLatency, {device, QString::number(MaxLatencyAllowanceMs)}};
            return std::nullopt;
        }
    }
    return target;
}

} // namespace trv

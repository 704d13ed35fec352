#pragma once

#include "base/failure.h"

#include <QString>

#include <optional>

namespace trv {

// A module behind a transparent serial-to-Ethernet gateway: "tcp://HOST:PORT", with an
// optional "?latency=MS" that fixes the round trip added to the reply time-outs of this
// link (otherwise the link measures it).
struct TcpTarget {
    QString host;
    quint16 port = 0;
    int latencyMs = -1; // -1: none given, the link measures the round trip
};

constexpr int MaxLatencyAllowanceMs = 10000;

bool isTcpUrl(const QString &device);
// nullopt with a one-line reason when the text is not a usable tcp:// address.
std::optional<TcpTarget> parseTcpUrl(const QString &device, Failure *error);

} // namespace trv

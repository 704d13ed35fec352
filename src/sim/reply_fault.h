#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace trv::sim {

enum class FaultKind { None, Silence, Truncate, BadCrc, Long, Noise, Exception };

std::optional<FaultKind> faultKindFromName(const QString &name);

// Damage applied to the module's next replies, as a bad line or a sick module would.
class ReplyFault {
public:
    // count < 0: until the next set(None). The first skip replies go out unharmed,
    // so a test can hit one request in the middle of a sequence. exceptionCode is the
    // code of the exception reply that replaces each reply (Exception).
    void set(FaultKind kind, int count = -1, int skip = 0, uint8_t exceptionCode = 0);
    FaultKind kind() const { return m_kind; }

    // The bytes to send instead of reply; nothing for silence.
    std::optional<QByteArray> apply(const QByteArray &reply);

private:
    FaultKind m_kind = FaultKind::None;
    int m_remaining = -1;
    int m_skip = 0;
    uint8_t m_exceptionCode = 0;
};

} // namespace trv::sim

/*
 * Turns a fault name from the control channel into a FaultKind, and damages replies on their way
 * out. apply() first lets skipped replies through, then counts the fault down and rewrites the
 * bytes according to the kind that was in force when it was called.
 */
#include "reply_fault.h"

#include "module_protocol.h"

#include <utility>

namespace trv::sim {
namespace {

constexpr std::pair<const char *, FaultKind> FaultNames[] = {
    {"none", FaultKind::None},         {"silence", FaultKind::Silence},
    {"truncate", FaultKind::Truncate}, {"badcrc", FaultKind::BadCrc},
    {"long", FaultKind::Long},         {"noise", FaultKind::Noise},
    {"exception", FaultKind::Exception},
};

constexpr char NoiseByte = 0x55;

} // namespace

std::optional<FaultKind> faultKindFromName(const QString &name)
{
    for (const auto &[text, kind] : FaultNames) {
        if (name == QLatin1String(text))
            return kind;
    }
    return std::nullopt;
}

void ReplyFault::set(FaultKind kind, int count, int skip, uint8_t exceptionCode)
{
    m_kind = kind;
    m_exceptionCode = exceptionCode;
    m_skip = kind == FaultKind::None ? 0 : skip;
    m_remaining = kind == FaultKind::None ? -1 : count;
}

std::optional<QByteArray> ReplyFault::apply(const QByteArray &reply)
{
    if (m_skip > 0) {
        --m_skip;
        return reply;
    }
    const FaultKind kind = m_kind;
    // The kind was copied first, so the last counted reply is still damaged: with count 2 the
    // first and second replies are hit and the third goes out clean. A count of 0 never reaches
    // this reset.
    if (kind != FaultKind::None && m_remaining > 0 && --m_remaining == 0)
        m_kind = FaultKind::None;

    QByteArray out = reply;
    switch (kind) {
    case FaultKind::None:
        break;
    case FaultKind::Silence:
        return std::nullopt;
    case FaultKind::Truncate:
        out.chop(1);
        break;
    case FaultKind::BadCrc: {
        const qsizetype n = out.size();
        // Swaps the two CRC bytes at the end of the reply, so the reply needs at least two bytes.
        std::swap(out[n - 2], out[n - 1]);
        // Equal CRC bytes would swap into a good CRC; the fault must be a fault.
        if (out[n - 2] == out[n - 1])
            out[n - 1] = char(~out[n - 1]);
        break;
    }
    case FaultKind::Long:
        out.append('\0');
        break;
    case FaultKind::Noise:
        out.prepend(NoiseByte);
        break;
    case FaultKind::Exception:
        out = exceptionReply(uint8_t(reply[0]), uint8_t(reply[1]), m_exceptionCode);
        break;
    }
    return out;
}

} // namespace trv::sim

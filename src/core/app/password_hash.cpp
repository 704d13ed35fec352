#include "password_hash.h"

#include <sodium.h>

namespace trv::app {

namespace {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

HashLimits &limits() {
    static HashLimits current = defaultHashLimits();
    return current;
}

} // namespace

QByteArray legacyScramble(const QString &password) {
    QByteArray out;
    out.reserve(password.size());
    for (const QChar c : password) {
        const int code = c.unicode() + LegacyScrambleOffset;
        if (code > 0xFF)
            return {};
        out.append(char(code));
    }
    if (out.isNull())
        out = QByteArray("");
    return out;
}

bool isHashLine(const QByteArray &line) {
    return line.startsWith("$argon2");
}

std::optional<HashCost> hashCost(const QByteArray &line) {
    // "$argon2id$v=19$m=65536,t=2,p=1$salt$hash", read where libsodium reads it: the version
    // is optional, the cost always "m=,t=,p=" in this order.
    qsizetype at = 0;
    if (line.startsWith("$argon2id$"))
        at = 10;
    else if (line.startsWith("$argon2i$"))
        at = 9;
    else
        return std::nullopt;
    // Reads digits at `at`; values are 32-bit, so more than ten digits is no cost (and ten
    // cannot overflow).
    auto number = [&](unsigned long long *value) {
        const qsizetype first = at;
        *value = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - first <= 10)
            *value = *value * 10 + unsigned(line[at++] - '0');
        return at > first && at - first <= 10;
    };
    auto literal = [&](const char *text) {
        const QByteArray expected(text);
        if (line.mid(at, expected.size()) != expected)
            return false;
        at += expected.size();
        return true;
    };
    unsigned long long version = 0;
    if (literal("v=") && !(number(&version) && literal("$")))
        return std::nullopt;
    HashCost cost;
    if (literal("m=") && number(&cost.memoryKiB) && literal(",t=") && number(&cost.passes) &&
        literal(",p=") && number(&cost.lanes) && literal("$"))
        return cost;
    return std::nullopt;
}

bool isUsableHash(const QByteArray &line) {
    const std::optional<HashCost> cost = hashCost(line);
    return cost && cost->memoryKiB <= MaxHashMemoryKiB && cost->passes <= MaxHashPasses &&
           cost->memoryKiB * cost->passes <= MaxHashMemoryPassesKiB;
}

std::optional<QByteArray> hashPassword(const QString &password) {
    if (!sodiumReady())
        return std::nullopt;
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), std::size_t(utf8.size()), limits().opsLimit,
                          limits().memLimit) != 0)
        return std::nullopt;
    return QByteArray(out);
}

bool verifyPassword(const QByteArray &hash, const QString &password) {
    if (!isUsableHash(hash) || !sodiumReady())
        return false;
    // The verifier wants a NUL-terminated string; QByteArray guarantees one.
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), std::size_t(utf8.size())) ==
           0;
}

HashLimits defaultHashLimits() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashLimits minimumHashLimits() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

void setHashLimits(const HashLimits &l) {
    limits() = l;
}

} // namespace trv::app

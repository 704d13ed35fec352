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
    if (!sodiumReady())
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

#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

namespace trv::app {

// Offset of the legacy scramble: every character code raised by it. Old password
// files store lines in this form; they are still accepted but never written.
constexpr int LegacyScrambleOffset = 3;

// The legacy scrambled form of a password (single-byte codes); a null array when a
// character cannot be represented, so such a password never matches a legacy line.
QByteArray legacyScramble(const QString &password);

// An Argon2id hash string ("$argon2id$v=19$m=...").
bool isHashLine(const QByteArray &line);

// Argon2id hash string of password (UTF-8); nothing when hashing fails (out of memory).
std::optional<QByteArray> hashPassword(const QString &password);
bool verifyPassword(const QByteArray &hash, const QString &password);

// Cost of new hashes; the interactive limits unless a test lowers them.
struct HashLimits {
    unsigned long long opsLimit;
    std::size_t memLimit;
};
HashLimits defaultHashLimits();
HashLimits minimumHashLimits();
void setHashLimits(const HashLimits &limits);

} // namespace trv::app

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

// A line in the form of an Argon2 hash string ("$argon2id$v=19$m=...") rather than the
// legacy form; it may still be unusable.
bool isHashLine(const QByteArray &line);

// Highest cost a stored hash may name. The cost comes from the file, so without a ceiling
// one line could make every login take gigabytes and many seconds. The tool writes
// 64 MiB x 2 passes; these leave room for stronger hashes made elsewhere.
constexpr unsigned long long MaxHashMemoryKiB = 256 * 1024; // 256 MiB
constexpr unsigned long long MaxHashPasses = 16;
constexpr unsigned long long MaxHashMemoryPassesKiB = 1024 * 1024; // memory x passes: 1 GiB

struct HashCost {
    unsigned long long memoryKiB = 0; // m=
    unsigned long long passes = 0;    // t=
    unsigned long long lanes = 0;     // p=
};
// The cost a hash line names; nothing when it names none readable.
std::optional<HashCost> hashCost(const QByteArray &line);

// A hash line whose cost can be read and stays within the ceiling; only such a line is
// ever verified.
bool isUsableHash(const QByteArray &line);

// Argon2id hash string of password (UTF-8); nothing when hashing fails (out of memory).
std::optional<QByteArray> hashPassword(const QString &password);
// False without any work for a hash that is not usable.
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

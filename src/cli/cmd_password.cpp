// Hashes for the password files, so the service organisation can set its own masters.
#include "app/password_hash.h"
#include "cli.h"
#include "cmdline/console.h"

#include <QTextStream>

namespace trv::cli {
namespace {

int runHashPassword(const Options &options, const QStringList &args) {
    Q_UNUSED(options);
    if (!args.isEmpty())
        return fail("hash-password reads the password on standard input, not as an argument",
                    ExitUsage);
    // From stdin, so the password shows up neither in the process list nor in the history.
    const QString password = QTextStream(stdin).readLine();
    if (password.isEmpty())
        return fail("no password on standard input");
    const auto hash = app::hashPassword(password);
    if (!hash)
        return fail("hashing failed (out of memory?)");
    cmdline::Print() << *hash << '\n';
    return ExitOk;
}

RegisterCommand hashPassword{{"hash-password", "hash-password < PASSWORD",
                              "print the Argon2id hash of a password for masters.conf",
                              runHashPassword}};

} // namespace
} // namespace trv::cli

#include "master_passwords.h"

#include "files/safe_file.h"
#include "password_hash.h"

#include <QFileInfo>

namespace trv::app {

namespace {

// Argon2id (interactive limits) of the default master passwords; see the README.
constexpr char DefaultLevel4[] = "$argon2id$v=19$m=65536,t=2,p=1$a8v5sg/M2TVYBiFDdVPUVg$"
                                 "IZRPHmrnYW0vtjjPvrvuFxlWKE+z5iEwJDOAHq9pgcU";
constexpr char DefaultLevel5[] = "$argon2id$v=19$m=65536,t=2,p=1$tQjo0ckxJDPOukUo3uevZQ$"
                                 "tUN3EmKrv72vVPcQgCRwhQtfKuT5GIskbv17ZiIYdsM";

// Two hash lines and comments: well under a kilobyte.
constexpr qint64 ReadLimit = 64 * 1024;

} // namespace

MasterSecrets defaultMasterSecrets() {
    return {DefaultLevel4, DefaultLevel5};
}

QByteArray mastersFileText(const MasterSecrets &masters) {
    return "# TRV572 service tool: master passwords (access levels 4 and 5) as Argon2id hashes.\n"
           "# Make a new hash with: trv572ctl hash-password (reads the password on stdin).\n"
           "level4=" +
           masters.level4 + "\nlevel5=" + masters.level5 + "\n";
}

MasterSecrets parseMastersText(const QByteArray &text, QStringList *missing) {
    MasterSecrets masters;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (!isUsableHash(value))
            continue;
        if (key == "level4")
            masters.level4 = value;
        else if (key == "level5")
            masters.level5 = value;
    }
    if (masters.level4.isEmpty())
        missing->append(QStringLiteral("level4"));
    if (masters.level5.isEmpty())
        missing->append(QStringLiteral("level5"));
    return masters;
}

MasterSecrets loadMasterSecrets(const QString &path, bool createIfMissing,
                                QList<FileIssue> *issues) {
    QByteArray text;
    Failure error;
    switch (files::readRegularFile(path, ReadLimit, &text, &error)) {
    case files::ReadStatus::Missing: {
        const MasterSecrets defaults = defaultMasterSecrets();
        // Failing leaves the defaults in force, as without a file, and no empty file that
        // would disable both levels. Only its owner reads the hashes.
        if (createIfMissing && QFileInfo(QFileInfo(path).absolutePath()).isWritable())
            files::writeFileSafely(path, mastersFileText(defaults), &error,
                                   files::WriteMode::Atomic, files::Access::Private);
        return defaults;
    }
    case files::ReadStatus::Failed:
        issues->append({FileProblem::MastersCannotRead, path, error, {}});
        return {};
    case files::ReadStatus::Read:
        break;
    }
    QStringList missing;
    const MasterSecrets masters = parseMastersText(text, &missing);
    for (const QString &entry : missing)
        issues->append({FileProblem::MastersMalformed, path, {}, entry});
    return masters;
}

} // namespace trv::app

#pragma once

#include "access_levels.h"
#include "password_file.h"

#include <QList>
#include <QString>

namespace trv::app {

// masters.conf beside the program holds the Argon2id hashes of the two master
// passwords, one "level4=<hash>" and one "level5=<hash>" line ('#' starts a comment),
// so the service organisation can change them without a new build.

// The hashes shipped with the tool (the defaults named in the README).
MasterSecrets defaultMasterSecrets();

QByteArray mastersFileText(const MasterSecrets &masters);

// Parses the file text; an entry that is missing or not a hash stays empty (disabled)
// and is named in *missing.
MasterSecrets parseMastersText(const QByteArray &text, QStringList *missing);

// Reads masters.conf. A missing file means the defaults, and is written with them when
// createIfMissing and the directory allows. Problems are appended to issues.
MasterSecrets loadMasterSecrets(const QString &path, bool createIfMissing,
                                QList<FileIssue> *issues);

} // namespace trv::app

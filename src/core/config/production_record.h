#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// One line of a production record: what one unit received and whether it was
// proven, so a line can show afterwards what each unit got.
namespace trv {

struct ProductionRecord {
    QDateTime time; // when the write started
    QString port;
    int address = 0;
    std::optional<int16_t> moduleVersion; // times ten, as register 50 holds it
    QString fileName;
    QByteArray fileSha256; // raw digest of the file's bytes
    QString mode;          // "full" or "changed-only"
    int registersWritten = 0;
    QString verification;          // verifyKeyword(), or "not-requested"
    QStringList mismatches;        // differing parameters, as verifyMismatchLines in English
    QList<int> mismatchParameters; // their first parameter numbers, the same order
    bool ok = false;               // the whole command succeeded
    bool interrupted = false;      // stopped by a signal between two registers ("interrupted")
    QString error;                 // why it did not
    double durationSeconds = 0;
};

// The record as one line of compact JSON with stable keys, ending in '\n'.
QByteArray productionRecordLine(const ProductionRecord &record);

} // namespace trv

#include "config_verify.h"

#include "app/texts.h"
#include "config_image.h"
#include "link/serial_link.h"

namespace trv {

uint8_t addressAfterWrite(const QByteArray &sent, uint8_t before) {
    const uint16_t written = imageWord(sent, imageOffset(AddressParameter));
    return written >= 1 && written <= 254 ? uint8_t(written) : before;
}

VerifyResult verifyConfig(SerialLink &link, uint8_t address, const QByteArray &sent,
                          Language lang) {
    VerifyResult result;
    result.address = addressAfterWrite(sent, address);
    ConfigReadResult read = readConfigImage(link, result.address);
    // A module that kept its old address still answers there.
    if (read.outcome == ConfigReadResult::Outcome::VersionFailed && result.address != address) {
        result.address = address;
        read = readConfigImage(link, address);
    }
    result.readOutcome = read.outcome;
    result.version = read.version;
    if (read.outcome != ConfigReadResult::Outcome::Ok)
        return result;
    result.found = read.image;
    result.sent = sent;
    result.coverage = Coverage::ofModule(*read.version);
    result.diff = diffConfigs(sent, Coverage::all(), read.image, result.coverage, lang);
    result.outcome =
        result.diff.equal() ? VerifyResult::Outcome::Match : VerifyResult::Outcome::Mismatch;
    return result;
}

QString readFailureText(ConfigReadResult::Outcome outcome, Language lang) {
    using O = ConfigReadResult::Outcome;
    switch (outcome) {
    case O::Ok:
        return {};
    case O::PortFailed:
        return app::tx("read.portFailed", lang);
    case O::VersionFailed:
        return app::tx("read.versionFailed", lang);
    case O::Block1Failed:
        return app::tx("read.block1Failed", lang);
    case O::Block2Failed:
        return app::tx("read.block2Failed", lang);
    case O::Block3Failed:
        return app::tx("read.block3Failed", lang);
    }
    return {};
}

QString verifySummary(const VerifyResult &result, Language lang) {
    using O = VerifyResult::Outcome;
    switch (result.outcome) {
    case O::ReadFailed:
        return app::tx("verify.readFailed", lang).arg(readFailureText(result.readOutcome, lang));
    case O::Mismatch:
        if (result.diff.differingCount() == 1)
            return app::tx("verify.mismatchOne", lang);
        return app::tx("verify.mismatch", lang).arg(result.diff.differingCount());
    case O::Match:
        break;
    }
    const int compared = result.diff.comparedRegisters();
    if (result.unreadable() == 0)
        return app::tx("verify.match", lang).arg(compared);
    return app::tx("verify.matchPartial", lang)
        .arg(compared)
        .arg(compared + result.unreadable())
        .arg(moduleVersionText(*result.version))
        .arg(result.unreadable());
}

QStringList verifyMismatchLines(const VerifyResult &result, Language lang) {
    QStringList lines;
    const ConfigDiff diff =
        result.found.isEmpty()
            ? result.diff
            : diffConfigs(result.sent, Coverage::all(), result.found, result.coverage, lang);
    for (const ConfigDiffRow &row : diff.differing())
        lines << app::tx("verify.mismatchLine", lang)
                     .arg(row.pageTitle, row.caption, shownValue(row.parameter, row.a),
                          shownValue(row.parameter, row.b));
    return lines;
}

QString verifyKeyword(const VerifyResult &result) {
    switch (result.outcome) {
    case VerifyResult::Outcome::ReadFailed:
        return QStringLiteral("read-failed");
    case VerifyResult::Outcome::Mismatch:
        return QStringLiteral("mismatch");
    case VerifyResult::Outcome::Match:
        break;
    }
    return result.unreadable() ? QStringLiteral("partial-match") : QStringLiteral("match");
}

} // namespace trv

#pragma once

#include "config_diff.h"
#include "base/language.h"
#include "qcf_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The configurations a comparison or a report can start from, as images of what
// the tool would write. A file goes through the model as a load would, so a value
// the controls refuse shows as what a write of that file really sends.
namespace trv {

// The start-up configuration.
QByteArray defaultConfigImage(Language lang);

// The configuration a file's text stands for; nullopt with load saying why when
// it does not load.
std::optional<QByteArray> configImageOfFile(const QByteArray &content, Language lang,
                                            QcfLoad *load = nullptr);

// A module's registers as reading them and saving the result would store them: every
// row decoded as a read does and encoded as a write does, so codings of one value read
// alike (a text of zeros or of blanks, poles 0 for 4, the description length counted
// from the description read). A value the controls refuse keeps its register: a read
// would not take it, so it stays a difference. Registers the module does not carry
// (coverage) hold what a read leaves there.
QByteArray moduleImageAsStored(const QByteArray &image, const Coverage &coverage, Language lang);

// One register whose value only its coding changes: the module's and the stored one.
struct CodingDifference {
    int parameter;
    uint16_t module, stored;
};
// The registers the module carries where image and moduleImageAsStored(image) differ,
// although the value means the same.
QList<CodingDifference> codingDifferences(const QByteArray &image, const Coverage &coverage,
                                          Language lang);

// Why a file did not load, in one line naming it.
QString fileLoadFailure(const QString &path, const QcfLoad &load, Language lang);

} // namespace trv

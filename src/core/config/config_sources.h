#pragma once

#include "editing/language.h"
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

// Why a file did not load, in one line naming it.
QString fileLoadFailure(const QString &path, const QcfLoad &load, Language lang);

} // namespace trv

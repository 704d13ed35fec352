#pragma once

#include "base/failure.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace trv::report {

// Prints the report's HTML as an A4 PDF; needs a QGuiApplication (fonts). nullopt with the
// reason.
std::optional<QByteArray> printPdf(const QString &html, Failure *error);

} // namespace trv::report

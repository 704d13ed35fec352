#pragma once

#include "base/failure.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The configuration file "*.Qcf": "TRV5720000" and 203 five-digit fields, the
// register values a write would send, in parameter order (0..181, 500..520).
namespace trv {

class ConfigModel;

constexpr int QcfFieldCount = 203;
constexpr int QcfFieldWidth = 5;
constexpr int QcfHeaderLength = 10;
constexpr int QcfLength = QcfHeaderLength + QcfFieldCount * QcfFieldWidth; // 1025
inline constexpr char QcfHeader[] = "TRV5720000";
inline constexpr char QcfSignature[] = "TRV572";

// A register value as a file field: five digits with leading zeros.
QString qcfField(uint16_t value);

// The 1025 characters of the current configuration, with no line break after
// them. Trims the text boxes as the codec does. Fails, changing nothing, when a
// number box does not hold a number (error names it).
std::optional<QByteArray> SaveConfigVal1(ConfigModel &model, Failure *error = nullptr);

enum class QcfLoadResult {
    Loaded,
    WrongFile,       // the first six characters are not "TRV572"; nothing changed
    FieldOutOfRange, // a field below 0, above 65535 or not finite; nothing changed
};

struct QcfLoad {
    QcfLoadResult result;
    int field = -1; // the field that stopped the load
};

// A configuration file is 1025 characters; one of more than 64 KiB is not one.
constexpr qint64 QcfReadLimit = 64 * 1024;

// The configuration image a file stands for: its fields from offset 3 and from
// offset 369, header bytes and the gap 0. A missing field, or one that does not
// start with a number, is 0; anything after character 1025 is ignored.
QcfLoad imageFromQcf(const QByteArray &ConfigVal, QByteArray *image);

// Checks the signature, rebuilds the image and decodes it into the model. A
// wrong file or a field out of range leaves the model exactly as it was.
QcfLoad LoadConfigVal1(ConfigModel &model, const QByteArray &ConfigVal);

} // namespace trv

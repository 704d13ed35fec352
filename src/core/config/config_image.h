#pragma once

#include <QByteArray>

#include <cstdint>

namespace trv {

// One complete configuration in register order, as a read assembles it and a
// file load rebuilds it: 3 header bytes, parameters 0..181 (high byte first),
// two unused bytes, then the 60 Hz set 500..520.
constexpr int ConfigImageSize = 411;
constexpr int MainFirstOffset = 3;      // parameter 0
constexpr int SixtyHzFirstOffset = 369; // parameter 500
constexpr int MainParameterCount = 182;
constexpr int SixtyHzParameterCount = 21;
constexpr int SixtyHzFirstParameter = 500;

// Parameters named outside the parameter table.
constexpr int AddressParameter = 71;      // the module's address
constexpr int FirstPhoneParameter = 108;  // telephone 1; each number and its flag take 11
constexpr int PhoneParameterStride = 11;
constexpr int DescriptionParameter = 163; // the configuration description

constexpr bool isConfigParameter(int n) {
    return (n >= 0 && n < MainParameterCount) ||
           (n >= SixtyHzFirstParameter && n < SixtyHzFirstParameter + SixtyHzParameterCount);
}

// Image offset of the high byte of parameter n; -1 for a number outside both ranges.
constexpr int imageOffset(int n) {
    if (n >= 0 && n < MainParameterCount)
        return MainFirstOffset + 2 * n;
    if (n >= SixtyHzFirstParameter && n < SixtyHzFirstParameter + SixtyHzParameterCount)
        return SixtyHzFirstOffset + 2 * (n - SixtyHzFirstParameter);
    return -1;
}

static_assert(imageOffset(181) + 1 == 366 && imageOffset(520) + 1 == ConfigImageSize - 1);

inline QByteArray emptyConfigImage() {
    return QByteArray(ConfigImageSize, '\0');
}

// Raw value at a high-byte offset; bytes past the end of a short image read as 0.
inline uint16_t imageWord(const QByteArray &image, int offset) {
    auto byte = [&](int i) { return i < image.size() ? uint8_t(image[i]) : uint8_t(0); };
    return uint16_t(byte(offset) << 8 | byte(offset + 1));
}

inline void setImageWord(QByteArray &image, int offset, uint16_t value) {
    image[offset] = char(value >> 8);
    image[offset + 1] = char(value & 0xFF);
}

} // namespace trv

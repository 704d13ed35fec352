#include "text_codec.h"

#include "parameter_table.h"

namespace trv {
namespace {

QList<uint16_t> encodeBytePairs(QStringView text, int registers) {
    auto code = [&](qsizetype i) -> uint16_t { return i < text.size() ? text[i].unicode() : 32; };
    QList<uint16_t> values;
    for (int i = 0; i < registers; ++i)
        values << uint16_t(code(2 * i + 1) << 8 | code(2 * i));
    return values;
}

QList<uint16_t> encodeCodeUnits(QStringView text, int registers) {
    qsizetype stored = std::min<qsizetype>(text.size(), registers);
    // Do not keep half of a surrogate pair cut at the end of the run.
    if (stored > 0 && stored < text.size() && text[stored - 1].isHighSurrogate())
        --stored;
    QList<uint16_t> values;
    for (int i = 0; i < registers; ++i)
        values << (i < stored ? text[i].unicode() : uint16_t(0));
    return values;
}

QString decodeBytePairs(const QByteArray &run) {
    QString firsts, seconds;
    for (qsizetype i = 0; i + 1 < run.size(); i += 2) {
        const uint8_t high = uint8_t(run[i]), low = uint8_t(run[i + 1]);
        if (high != 0)
            seconds += QChar(char16_t(high));
        if (low != 0)
            firsts += QChar(char16_t(low));
    }
    QString text;
    for (qsizetype k = 0; k < firsts.size(); ++k) {
        text += firsts[k];
        if (k >= seconds.size())
            break;
        text += seconds[k];
    }
    return trimSpaces(text);
}

QString decodeCodeUnits(const QByteArray &run) {
    QString text;
    for (qsizetype i = 0; i + 1 < run.size(); i += 2) {
        const char16_t unit = char16_t(uint8_t(run[i]) << 8 | uint8_t(run[i + 1]));
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return trimSpaces(text);
}

} // namespace

TextEncoding descriptionEncoding(Language lang) {
    return lang == Language::Chinese ? TextEncoding::CodeUnits : TextEncoding::BytePairs;
}

QString trimSpaces(QStringView text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first).toString();
}

qsizetype firstUnstorable(QStringView text, TextEncoding encoding) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A 0 would end the text on reading, in either encoding.
        if (c == 0 || (encoding == TextEncoding::BytePairs && c > 255))
            return i;
    }
    return -1;
}

QString unstorableHint(QChar c, Language lang) {
    if (lang == Language::Chinese)
        return QStringLiteral("字符“%1”无法保存：电话号码和描述只能使用西文字符（代码 1 至 255）。")
            .arg(c);
    return QStringLiteral("The character \"%1\" cannot be stored: telephone numbers and the "
                          "description take only Western characters (codes 1 to 255).")
        .arg(c);
}

QList<uint16_t> encodeText(QStringView text, int registers, TextEncoding encoding) {
    return encoding == TextEncoding::BytePairs ? encodeBytePairs(text, registers)
                                               : encodeCodeUnits(text, registers);
}

void ReadValue(QString &text, const QByteArray &image, int Va, int bitint, int VALUE_START_ADDR) {
    text = decodeBytePairs(image.mid(Va + VALUE_START_ADDR, bitint));
}

void ReadValueDes(QString &text, const QByteArray &image, int Va, int bitint, int VALUE_START_ADDR,
                  Language lang) {
    Q_UNUSED(bitint);
    const QByteArray run = image.mid(Va + VALUE_START_ADDR, 2 * DescriptionRegisters);
    text = descriptionEncoding(lang) == TextEncoding::BytePairs ? decodeBytePairs(run)
                                                                : decodeCodeUnits(run);
}

} // namespace trv

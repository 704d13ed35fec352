#include "qcf_file.h"

#include "config_image.h"
#include "config_model.h"
#include "editing/number_text.h"

namespace trv {

QString qcfField(uint16_t value) {
    return QStringLiteral("%1").arg(value, 5, 10, QLatin1Char('0'));
}

std::optional<QByteArray> SaveConfigVal1(ConfigModel &model, Failure *error) {
    const std::optional<QList<uint16_t>> fields = model.fileFields(error);
    if (!fields)
        return std::nullopt;
    QByteArray text(QcfHeader);
    for (uint16_t v : *fields)
        text += qcfField(v).toLatin1();
    Q_ASSERT(text.size() == QcfLength);
    return text;
}

QcfLoad imageFromQcf(const QByteArray &ConfigVal, QByteArray *image) {
    if (!ConfigVal.startsWith(QcfSignature))
        return {QcfLoadResult::WrongFile};
    QByteArray built = emptyConfigImage();
    for (int i = 0; i < QcfFieldCount; ++i) {
        const qsizetype at = QcfHeaderLength + qsizetype(i) * QcfFieldWidth;
        const QByteArray field =
            at < ConfigVal.size() ? ConfigVal.mid(at, QcfFieldWidth) : QByteArray();
        const QString text = QString::fromLatin1(field);
        const double v = editing::leadingNumber(text);
        if (v < 0 || v > 65535 || editing::startsWithNonFinite(text))
            return {QcfLoadResult::FieldOutOfRange, i};
        const int parameter =
            i < MainParameterCount ? i : SixtyHzFirstParameter + i - MainParameterCount;
        setImageWord(built, imageOffset(parameter), uint16_t(editing::roundHalfEven(v)));
    }
    *image = built;
    return {QcfLoadResult::Loaded};
}

QcfLoad LoadConfigVal1(ConfigModel &model, const QByteArray &ConfigVal) {
    QByteArray image;
    const QcfLoad load = imageFromQcf(ConfigVal, &image);
    if (load.result == QcfLoadResult::Loaded)
        model.EditConfig_Value(image);
    return load;
}

} // namespace trv

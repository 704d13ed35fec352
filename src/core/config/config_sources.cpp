#include "config_sources.h"

#include "app/texts.h"
#include "config_model.h"
#include "parameter_display.h"

namespace trv {

QByteArray defaultConfigImage(Language lang) {
    ConfigModel model(lang);
    model.Stand_Value();
    return *model.image(); // the defaults always encode
}

std::optional<QByteArray> configImageOfFile(const QByteArray &content, Language lang,
                                            QcfLoad *load) {
    ConfigModel model(lang);
    model.Stand_Value();
    const QcfLoad loaded = LoadConfigVal1(model, content);
    if (load)
        *load = loaded;
    if (loaded.result != QcfLoadResult::Loaded)
        return std::nullopt;
    return model.image(); // a loaded file holds numbers in its number boxes
}

QByteArray moduleImageAsStored(const QByteArray &image, const Coverage &coverage, Language lang) {
    if (image.size() != ConfigImageSize)
        return image;
    ConfigModel model(lang);
    model.Stand_Value();
    QList<int> refused;
    model.EditConfig_Value(image, &refused);
    const std::optional<QByteArray> encoded = model.image();
    if (!encoded)
        return image; // decoded number boxes always hold numbers
    QByteArray stored = *encoded;
    for (int n : refused)
        if (coverage.carries(n))
            setImageWord(stored, imageOffset(n), imageWord(image, imageOffset(n)));
    return stored;
}

QList<CodingDifference> codingDifferences(const QByteArray &image, const Coverage &coverage,
                                          Language lang) {
    const QByteArray stored = moduleImageAsStored(image, coverage, lang);
    QList<CodingDifference> out;
    for (const ParameterRow &r : parameterTable()) {
        if (r.kind == ParamKind::Reserved)
            continue;
        for (int i = 0; i < r.registers; ++i) {
            const int n = r.number + i;
            const uint16_t m = imageWord(image, imageOffset(n)),
                           s = imageWord(stored, imageOffset(n));
            if (coverage.carries(n) && m != s)
                out << CodingDifference{n, m, s};
        }
    }
    return out;
}

QString fileLoadFailure(const QString &path, const QcfLoad &load, Language lang) {
    if (load.result == QcfLoadResult::WrongFile)
        return app::tx("file.wrongFile", lang).arg(path);
    // The field's parameter as the pages name it, so the technician knows what to mend.
    const int parameter = load.field < MainParameterCount
                              ? load.field
                              : SixtyHzFirstParameter + load.field - MainParameterCount;
    QString what = app::tx("file.fieldParameter", lang).arg(parameter);
    if (const ParameterRow *row = parameterRow(parameter))
        if (const ParameterCaption *c = parameterCaption(row->number))
            what +=
                QStringLiteral(": %1 / %2").arg(pageTitle(c->page, lang), captionText(*c, lang));
    return app::tx("file.fieldOutOfRange", lang).arg(path).arg(load.field).arg(what);
}

} // namespace trv

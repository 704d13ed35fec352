#include "config_sources.h"

#include "app/texts.h"
#include "config_model.h"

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

QString fileLoadFailure(const QString &path, const QcfLoad &load, Language lang) {
    if (load.result == QcfLoadResult::WrongFile)
        return app::tx("file.wrongFile", lang).arg(path);
    return app::tx("file.fieldOutOfRange", lang).arg(path).arg(load.field);
}

} // namespace trv

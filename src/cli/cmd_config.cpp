// Commands that work on configurations without a module.
#include "cli.h"
#include "config/config_model.h"
#include "config/qcf_file.h"

#include <QSaveFile>

namespace trv::cli {
namespace {

editing::Language languageOf(const Options &options) {
    return options.lang == QLatin1String("zh") ? editing::Language::Chinese
                                               : editing::Language::English;
}

// Writes the file whole or not at all, so a failed write never leaves half a configuration.
bool writeFile(const QString &path, const QByteArray &content, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

int runDefaults(const Options &options, const QStringList &args) {
    if (args.size() != 2 || args[0] != QLatin1String("-o") || args[1].isEmpty())
        return fail("usage: defaults -o FILE.Qcf", ExitUsage);
    ConfigModel model(languageOf(options));
    model.Stand_Value();
    QString error;
    const std::optional<QByteArray> text = SaveConfigVal1(model, &error);
    if (!text)
        return fail(error);
    if (!writeFile(args[1], *text, &error))
        return fail(error);
    return ExitOk;
}

RegisterCommand defaults{{"defaults", "defaults -o FILE.Qcf",
                          "write the start-up configuration to a configuration file", runDefaults}};

} // namespace
} // namespace trv::cli

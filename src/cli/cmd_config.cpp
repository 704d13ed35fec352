// Commands that work on configurations without a module.
#include "cli.h"
#include "config/config_model.h"
#include "config/qcf_file.h"


namespace trv::cli {
namespace {

int runDefaults(const Options &options, const QStringList &args) {
    if (!args.isEmpty() || !options.isSet("output"))
        return fail("usage: defaults -o FILE.Qcf", ExitUsage);
    ConfigModel model(languageOf(options));
    model.Stand_Value();
    Failure failure;
    const std::optional<QByteArray> text = SaveConfigVal1(model, &failure);
    if (!text)
        return fail(failure.text(Language::English));
    QString error;
    if (!writeFile(options.value("output"), *text, &error))
        return fail(error);
    return ExitOk;
}

RegisterCommand defaults{{"defaults", "defaults -o FILE.Qcf",
                          "write the start-up configuration to a configuration file", runDefaults,
                          {outputOption()}}};

} // namespace
} // namespace trv::cli

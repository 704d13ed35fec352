// Reading and writing the module's configuration, and configuration files.
#include "cli.h"
#include "config/config_model.h"
#include "config/config_sources.h"
#include "config/config_transfer.h"
#include "config/config_verify.h"
#include "config/qcf_file.h"

namespace trv::cli {
namespace {

bool loadInto(ConfigModel &model, const QString &path, QString *error)
{
    QByteArray text;
    if (!readFile(path, &text, error))
        return false;
    const QcfLoad load = LoadConfigVal1(model, text);
    if (load.result != QcfLoadResult::Loaded) {
        *error = fileLoadFailure(fileLabel(path), load, Language::English);
        return false;
    }
    return true;
}

bool saveFrom(ConfigModel &model, const QString &path, QString *error)
{
    Failure failure;
    const auto text = SaveConfigVal1(model, &failure);
    if (!text) {
        *error = failure.text(Language::English);
        return false;
    }
    return writeFile(path, *text, error);
}

int runReadConfig(const Options &options, const QStringList &args)
{
    if (!args.isEmpty() || !options.isSet("output"))
        return fail("usage: read-config -o FILE.Qcf", ExitUsage);
    const QString out = options.value("output");
    ServiceSession session(languageOf(options));
    ConfigModel &model = session.config();
    // Before the session takes --address: the start-up values carry an address of their own.
    model.Stand_Value();
    QString error;
    if (!openSession(session, options, &error))
        return fail(error);
    note("read: reading the configuration");
    ConfigReadResult read;
    session.readConfiguration(&read);
    using Outcome = ConfigReadResult::Outcome;
    // The read stops at the first exchange that fails, so the link's last fault is its.
    if (read.outcome == Outcome::PortFailed)
        return fail("read failed: " + readFailureText(read.outcome, Language::English));
    if (read.outcome != Outcome::Ok)
        return fail("read failed: " + readFailureText(read.outcome, Language::English) + " (" +
                    linkFaultText(session.lastFault()) + ")");
    const uint16_t versionRegister = uint16_t(*read.version);
    if (const auto version = versionNumberText(versionRegister))
        note("read: module version " + *version);
    else
        note("read: " + notAVersionText(versionRegister) +
             "; read as a module of version 1.6 or older");
    if (!saveFrom(model, out, &error))
        return fail(error);
    note("read: saved " + fileLabel(out, true));
    return ExitOk;
}

int runLoad(const Options &options, const QStringList &args)
{
    if (args.size() != 1 || !options.isSet("output"))
        return fail("usage: load FILE.Qcf -o OUT.Qcf", ExitUsage);
    const QString out = options.value("output");
    ConfigModel model(languageOf(options));
    model.Stand_Value();
    QString error;
    if (!loadInto(model, args[0], &error) || !saveFrom(model, out, &error))
        return fail(error);
    return ExitOk;
}

RegisterCommand readConfig{{"read-config", "read-config -o FILE.Qcf",
                            "read the module's configuration into a file", runReadConfig,
                            {outputOption()}}};
RegisterCommand load{{"load", "load FILE.Qcf -o OUT.Qcf",
                      "load a configuration file and save it again (offline)", runLoad,
                      {outputOption()}}};

} // namespace
} // namespace trv::cli

// Reading and writing the module's configuration, and configuration files.
#include "cli.h"
#include "config/config_model.h"
#include "config/config_transfer.h"
#include "config/qcf_file.h"
#include "cmdline/console.h"

namespace trv::cli {
namespace {

QString loadFailure(const QString &path, const QcfLoad &load)
{
    if (load.result == QcfLoadResult::WrongFile)
        return QStringLiteral("%1 is not a TRV572 configuration file").arg(fileLabel(path));
    return QStringLiteral("%1: field %2 is out of 0..65535; nothing loaded")
        .arg(fileLabel(path))
        .arg(load.field);
}

bool loadInto(ConfigModel &model, const QString &path, QString *error)
{
    QByteArray text;
    if (!readFile(path, &text, error))
        return false;
    const QcfLoad load = LoadConfigVal1(model, text);
    if (load.result != QcfLoadResult::Loaded) {
        *error = loadFailure(path, load);
        return false;
    }
    return true;
}

bool saveFrom(ConfigModel &model, const QString &path, QString *error)
{
    const auto text = SaveConfigVal1(model, error);
    return text && writeFile(path, *text, error);
}

QString readFailure(ConfigReadResult::Outcome outcome)
{
    using O = ConfigReadResult::Outcome;
    switch (outcome) {
    case O::Ok: return {};
    case O::PortFailed: return QStringLiteral("the port is not open");
    case O::VersionFailed: return QStringLiteral("no reply to the version read");
    case O::Block1Failed: return QStringLiteral("parameters 0..99 did not arrive");
    case O::Block2Failed: return QStringLiteral("parameters 100..181 did not arrive");
    case O::Block3Failed: return QStringLiteral("the 60 Hz parameters did not arrive");
    }
    return {};
}

int runReadConfig(const Options &options, const QStringList &args)
{
    if (!args.isEmpty() || !options.isSet("output"))
        return fail("usage: read-config -o FILE.Qcf", ExitUsage);
    const QString out = options.value("output");
    SerialLink link;
    QString error;
    if (!openLink(link, options, &error))
        return fail(error);
    ConfigModel model(languageOf(options));
    model.Stand_Value();
    note("read: reading the configuration");
    const ConfigReadResult read = readConfigImage(link, uint8_t(options.address));
    using Outcome = ConfigReadResult::Outcome;
    // The read stops at the first exchange that fails, so the link's last fault is its.
    if (read.outcome == Outcome::PortFailed)
        return fail("read failed: " + readFailure(read.outcome));
    if (read.outcome != Outcome::Ok)
        return fail("read failed: " + readFailure(read.outcome) + " (" +
                    linkFaultText(link.lastFault()) + ")");
    const uint16_t versionRegister = uint16_t(*read.version);
    if (const auto version = versionNumberText(versionRegister))
        note("read: module version " + *version);
    else
        note("read: " + notAVersionText(versionRegister) +
             "; read as a module of version 1.6 or older");
    model.EditConfig_Value(read.image);
    if (!saveFrom(model, out, &error))
        return fail(error);
    note("read: saved " + fileLabel(out, true));
    return ExitOk;
}

int runWriteConfig(const Options &options, const QStringList &args)
{
    if (args.size() != 1)
        return fail("usage: write-config FILE.Qcf", ExitUsage);
    ConfigModel model(languageOf(options));
    model.Stand_Value();
    QString error;
    if (!loadInto(model, args[0], &error))
        return fail(error);
    SerialLink link;
    if (!openLink(link, options, &error))
        return fail(error);
    const int retries = options.retries;
    link.setRetryHandler([retries, &link](int attempt, LinkError) {
        note(QStringLiteral("write: %1, attempt %2")
                 .arg(linkFaultText(link.lastFault()))
                 .arg(attempt));
        return attempt <= retries;
    });
    ConfigWriteHooks hooks;
    cmdline::Progress progress("write");
    hooks.progress = [&progress](int percent) { progress.update(percent); };
    const ConfigWriteResult result =
        writeConfig(link, model, uint8_t(options.address), hooks);
    using O = ConfigWriteResult::Outcome;
    switch (result.outcome) {
    case O::Error:
        return fail(result.error);
    case O::Failed:
        return fail(QStringLiteral("write stopped: parameter %1 was not echoed (%2 registers "
                                   "written)")
                        .arg(result.failedParameter)
                        .arg(result.registersWritten));
    case O::Cancelled:
        return fail("write cancelled");
    case O::Completed:
        break;
    }
    if (!result.notWritten.isEmpty()) {
        QStringList items;
        for (int p : result.notWritten)
            items << QString::number(p);
        return fail("write incomplete: text items from parameter " + items.join(", ") +
                    " were not written");
    }
    note(QStringLiteral("write: 100%, %1 registers written").arg(result.registersWritten));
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
RegisterCommand writeConfigCmd{
    {"write-config", "write-config FILE.Qcf", "write a configuration file to the module",
     runWriteConfig, {},
     "FILE.Qcf is written parameter by parameter in the tool's order; \"-\" reads it from\n"
     "standard input. Progress shows on standard error (--quiet hides it)."}};
RegisterCommand load{{"load", "load FILE.Qcf -o OUT.Qcf",
                      "load a configuration file and save it again (offline)", runLoad,
                      {outputOption()}}};

} // namespace
} // namespace trv::cli

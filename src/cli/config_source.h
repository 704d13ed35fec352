#pragma once

#include "cli.h"
#include "config/config_diff.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace trv::cli {

// A configuration named on the command line: a .Qcf file, "module" (read now) or
// "defaults".
struct SourceConfig {
    QString name;     // as given
    QString label;    // for reports: "the module", "the file x.Qcf", ...
    QByteArray image; // as a file stores it: a module's registers as a read and a save keep them
    QByteArray registers; // as the source holds them: a module's registers as read
    Coverage coverage;
    std::optional<int16_t> version; // module only
    std::optional<int> address;     // module only
    QString port;                   // module only: "COM1 (/dev/ttyUSB0)"
};

// Loads sources; the module is read once however often it is named.
class Sources {
public:
    explicit Sources(const Options &options) : m_options(options) {}
    bool load(const QString &name, SourceConfig *out, QString *error);

private:
    const Options &m_options;
    std::unique_ptr<ServiceSession> m_session;
    std::optional<SourceConfig> m_module;
};

} // namespace trv::cli

#include "config_source.h"

#include "app/texts.h"
#include "config/config_sources.h"
#include "config/config_transfer.h"
#include "config/config_verify.h"

#include <QFileInfo>

namespace trv::cli {

bool Sources::load(const QString &name, SourceConfig *out, QString *error) {
    const Language lang = languageOf(m_options);
    if (name == QLatin1String("module")) {
        if (!m_module) {
            m_session = std::make_unique<ServiceSession>(lang);
            if (!openSession(*m_session, m_options, error))
                return false;
            const ConfigReadResult read = m_session->readModuleConfiguration();
            if (read.outcome != ConfigReadResult::Outcome::Ok) {
                *error = QStringLiteral("cannot read the module: %1")
                             .arg(readFailureText(read.outcome, Language::English));
                // The read stops at the first exchange that fails, so the link's last
                // fault is its.
                if (read.outcome != ConfigReadResult::Outcome::PortFailed)
                    *error += " (" + linkFaultText(m_session->lastFault()) + ")";
                return false;
            }
            const Coverage coverage = Coverage::ofModule(*read.version);
            m_module = SourceConfig{name,
                                    app::tx("report.sourceModule", lang),
                                    moduleImageAsStored(read.image, coverage, lang),
                                    read.image,
                                    coverage,
                                    read.version,
                                    int(m_session->moduleAddress()),
                                    m_session->portText()};
        }
        *out = *m_module;
        return true;
    }
    if (name == QLatin1String("defaults")) {
        const QByteArray defaults = defaultConfigImage(lang);
        *out = SourceConfig{name,
                            app::tx("report.sourceDefaults", lang),
                            defaults,
                            defaults,
                            Coverage::all(),
                            std::nullopt,
                            std::nullopt,
                            {}};
        return true;
    }
    QByteArray content;
    if (!readFile(name, &content, error))
        return false;
    QcfLoad load;
    const std::optional<QByteArray> image = configImageOfFile(content, lang, &load);
    if (!image) {
        *error = fileLoadFailure(fileLabel(name), load, Language::English);
        return false;
    }
    *out = SourceConfig{
        name,
        app::tx("report.sourceFile", lang)
            .arg(name == QLatin1String("-") ? fileLabel(name) : QFileInfo(name).fileName()),
        *image,
        *image,
        Coverage::all(),
        std::nullopt,
        std::nullopt,
        {}};
    return true;
}

} // namespace trv::cli

#include "in_process_modules.h"

#include "in_process_transport.h"
#include "sim_options.h"

#include <QAtomicInt>

namespace trv::test {

namespace {

// A name of its own for every line a test makes, so a line still being torn down never
// answers for the next one.
QString nextName() {
    static QAtomicInt count;
    return QStringLiteral("modules-%1").arg(count.fetchAndAddRelaxed(1) + 1);
}

} // namespace

InProcessModules::InProcessModules(QStringList args)
    : m_args(std::move(args)), m_name(nextName()) {}

InProcessModules::~InProcessModules() = default;

bool InProcessModules::start() {
    sim::SimOptions options;
    QString error;
    // The link path is required by the parser and unused here.
    const sim::ParseResult parsed =
        sim::parseOptions(QStringList{"trv572-sim", "--link", m_name} + m_args, options, &error);
    if (parsed != sim::ParseResult::Run || options.tcpPort >= 0) {
        qWarning(
            "InProcessModules: %s",
            qPrintable(options.tcpPort >= 0 ? QStringLiteral("--tcp needs trv572-sim") : error));
        return false;
    }
    sim::registerSimScheme();
    const sim::InProcessOptions line{.addresses = options.addresses,
                                     .version = options.version,
                                     .pacing = options.pacing,
                                     .latencyMs = options.latencyMs,
                                     .stepMs = options.stepMs};
    m_line = std::make_unique<sim::InProcessLine>(m_name, line);
    if (options.trace)
        m_line->bus().setTrace(
            true, [this](const QByteArray &line) { m_trace << QString::fromLatin1(line); });
    return true;
}

QString InProcessModules::device() const {
    return QStringLiteral("sim://") + m_name;
}

QString InProcessModules::control(const QString &line, int timeoutMs) {
    Q_UNUSED(timeoutMs); // answered at once
    return m_line ? m_line->control(line) : QString();
}

} // namespace trv::test

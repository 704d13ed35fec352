#include "monitor_mqtt.h"

#include <QFile>
#include <QFileInfo>

namespace trv::cli {

namespace {

// A password file holds one line; anything longer is not a password file.
constexpr qint64 MaxPasswordFile = 4096;

bool readPasswordFile(const QString &path, QByteArray *password, QString *error) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the password file %1").arg(path);
        return false;
    }
    const QByteArray content = file.read(MaxPasswordFile + 1);
    if (content.size() > MaxPasswordFile) {
        *error = QStringLiteral("%1 is too long for a password file").arg(path);
        return false;
    }
    const qsizetype end = content.indexOf('\n');
    *password = end < 0 ? content : content.left(end);
    if (password->endsWith('\r'))
        password->chop(1);
    if (file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
        note(QStringLiteral("warning: %1 can be read by other users (chmod 600 %1)").arg(path));
    return true;
}

} // namespace

QList<QCommandLineOption> mqttOptions() {
    return {
        {"mqtt",
         "also publish the readings to this MQTT broker (port 1883, 8883 with --mqtt-cafile)",
         "HOST[:PORT]"},
        {"mqtt-name",
         "the module's name in topics and in Home Assistant (default: from the port and "
         "address, e.g. com5 or gateway7_4001); with several addresses each module is "
         "NAME_aN (com5_a2)",
         "NAME"},
        {"mqtt-prefix", "topic prefix (default trv572/NAME); with several addresses PREFIX_aN",
         "PREFIX"},
        {"mqtt-user", "user name for the broker", "USER"},
        {"mqtt-password-file",
         "read the broker password from the first line of FILE (or set " +
             QLatin1String(MqttPasswordVariable) + "; never on the command line)",
         "FILE"},
        {"mqtt-cafile", "connect with TLS, checking the broker against this CA certificate file",
         "FILE"},
        {"mqtt-discovery",
         "Home Assistant discovery prefix (default homeassistant; \"none\" sends no discovery)",
         "PREFIX"},
    };
}

bool mqttSettings(const Options &options, std::vector<mqtt::Settings> *perModule, QString *error) {
    perModule->clear();
    if (!options.isSet("mqtt")) {
        for (const QCommandLineOption &o : mqttOptions()) {
            if (options.isSet(o.names().first())) {
                *error = QStringLiteral("--%1 needs --mqtt HOST").arg(o.names().first());
                return false;
            }
        }
        return true;
    }
    mqtt::Settings s;
    const auto address = mqtt::parseBrokerAddress(options.value("mqtt"), error);
    if (!address) {
        *error = "--mqtt " + *error;
        return false;
    }
    s.host = address->host;
    s.caFile = options.value("mqtt-cafile");
    s.port = address->port ? address->port
                           : (s.caFile.isEmpty() ? mqtt::DefaultPort : mqtt::DefaultTlsPort);

    const bool several = options.addresses.size() > 1;
    // Several modules: the name of the line, each module's name from it below.
    const QString rawName =
        options.isSet("mqtt-name")
            ? options.value("mqtt-name")
            : mqtt::defaultModuleName(options.port, several ? 1 : options.address);
    s.topics.name = mqtt::topicName(rawName);
    if (s.topics.name.isEmpty()) {
        *error = QStringLiteral("--mqtt-name must not be empty");
        return false;
    }
    s.topics.prefix =
        options.isSet("mqtt-prefix") ? options.value("mqtt-prefix") : "trv572/" + s.topics.name;
    while (s.topics.prefix.endsWith(u'/'))
        s.topics.prefix.chop(1);
    if (s.topics.prefix.isEmpty() || s.topics.prefix.contains(u'+') ||
        s.topics.prefix.contains(u'#')) {
        *error = QStringLiteral("--mqtt-prefix must be a topic without '+' or '#'");
        return false;
    }
    const QString discovery =
        options.isSet("mqtt-discovery") ? options.value("mqtt-discovery") : "homeassistant";
    s.topics.discoveryPrefix = discovery == QLatin1String("none") ? QString() : discovery;
    if (s.topics.discoveryPrefix.contains(u'+') || s.topics.discoveryPrefix.contains(u'#')) {
        *error = QStringLiteral("--mqtt-discovery must be a topic without '+' or '#'");
        return false;
    }

    s.user = options.value("mqtt-user");
    if (options.isSet("mqtt-password-file")) {
        if (!readPasswordFile(options.value("mqtt-password-file"), &s.password, error))
            return false;
    } else if (qEnvironmentVariableIsSet(MqttPasswordVariable)) {
        s.password = qgetenv(MqttPasswordVariable);
    }
    // Nothing started from here needs it.
    qunsetenv(MqttPasswordVariable);
    if (!s.password.isNull() && s.user.isEmpty()) {
        *error = QStringLiteral("a broker password needs --mqtt-user");
        return false;
    }
    if (!several) {
        perModule->push_back(std::move(s));
        return true;
    }
    for (int address : options.addresses) {
        mqtt::Settings m = s;
        const QString suffix = QStringLiteral("_a%1").arg(address);
        m.topics.name += suffix;
        m.topics.prefix =
            options.isSet("mqtt-prefix") ? s.topics.prefix + suffix : "trv572/" + m.topics.name;
        perModule->push_back(std::move(m));
    }
    return true;
}

void MqttFeed::publish(const std::vector<monitor::Event> &events) {
    for (const monitor::Event &e : events)
        m_publisher.publishEvent(monitor::eventJson(e));
}

void MqttFeed::snapshot(const monitor::ReadingSnapshot &snapshot) {
    const bool answering = snapshot.link == QLatin1String("answering");
    publish(m_events.link(snapshot.time, answering));
    publish(m_events.observe(snapshot));
    m_publisher.setAvailable(answering);
    m_publisher.publishState(monitor::snapshotJson(snapshot));
}

void MqttFeed::linkLost(const QDateTime &time) {
    publish(m_events.link(time, false));
    m_publisher.setAvailable(false);
}

} // namespace trv::cli

#include "monitor_mqtt.h"

#include "files/safe_file.h"

#include <QDir>
#include <QFile>

namespace trv::cli {

namespace {

// A password file holds one line; anything longer is not a password file.
constexpr qint64 MaxPasswordFile = 4096;

// The password alone, its line end stripped. A file that is not there is Missing (the
// credential of a unit that has none); one that cannot be a password file fails.
files::ReadStatus readPasswordFile(const QString &path, QByteArray *password, QString *error) {
    QByteArray content;
    Failure why;
    const files::ReadStatus status = files::readRegularFile(path, MaxPasswordFile, &content, &why);
    if (status != files::ReadStatus::Read) {
        *error = QStringLiteral("cannot read the password file %1: %2")
                     .arg(path, why.text(Language::English));
        return status;
    }
    if (content.endsWith('\n'))
        content.chop(1);
    if (content.endsWith('\r'))
        content.chop(1);
    if (content.contains('\n')) {
        *error = QStringLiteral("the password file %1 holds more than one line: put the "
                                "password alone in it")
                     .arg(path);
        return files::ReadStatus::Failed;
    }
    *password = content;
    if (QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
        note(QStringLiteral("warning: %1 can be read by other users (chmod 600 %1)").arg(path));
    return files::ReadStatus::Read;
}

// The password: --mqtt-password-file, else TRV572_MQTT_PASSWORD, else the credential
// "mqtt-password" systemd hands over (LoadCredential=), where an empty one means none.
bool readPassword(const Options &options, QByteArray *password, QString *error) {
    if (options.isSet("mqtt-password-file")) {
        const QString path = options.value("mqtt-password-file");
        if (readPasswordFile(path, password, error) != files::ReadStatus::Read)
            return false;
        if (password->isEmpty()) {
            *error = QStringLiteral("the password file %1 is empty").arg(path);
            return false;
        }
        return true;
    }
    if (qEnvironmentVariableIsSet(MqttPasswordVariable)) {
        *password = qgetenv(MqttPasswordVariable);
        return true;
    }
    const QString credentials = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    if (credentials.isEmpty())
        return true;
    const QString path = QDir(credentials).filePath(QLatin1String(MqttPasswordCredential));
    switch (readPasswordFile(path, password, error)) {
    case files::ReadStatus::Read:
        if (password->isEmpty())
            *password = QByteArray(); // null: no password
        return true;
    case files::ReadStatus::Missing:
        return true;
    case files::ReadStatus::Failed:
        return false;
    }
    return false;
}

// Stands in for this machine's name where tests play two hosts on one machine.
constexpr char HostNameVariable[] = "TRV572_TEST_HOST_NAME";

} // namespace

QString hostName() {
    return qEnvironmentVariableIsSet(HostNameVariable) ? qEnvironmentVariable(HostNameVariable)
                                                       : mqtt::localHostName();
}

QList<QCommandLineOption> mqttOptions() {
    return {
        {"mqtt",
         "also publish the readings to this MQTT broker (port 1883, 8883 with --mqtt-cafile)",
         "HOST[:PORT]"},
        {"mqtt-name",
         "the module's name in topics, in Home Assistant and in the client id trv572-NAME: "
         "letters, digits, '_' and '-' ([A-Za-z0-9_-]), unique per broker (default: the "
         "host's name, the port and address, e.g. north_com5 or north_gateway7_4001); with "
         "several addresses each module is NAME_aN (north_com5_a2)",
         "NAME"},
        {"mqtt-prefix", "topic prefix (default trv572/NAME); with several addresses PREFIX_aN",
         "PREFIX"},
        {"mqtt-user", "user name for the broker", "USER"},
        {"mqtt-password-file",
         "read the broker password from FILE, the password alone (a line end is stripped); "
         "else from " +
             QLatin1String(MqttPasswordVariable) +
             ", else from the systemd credential mqtt-password; never on the command line",
         "FILE"},
        {"mqtt-cafile", "connect with TLS, checking the broker against this CA certificate file",
         "FILE"},
        {"mqtt-discovery",
         "Home Assistant discovery prefix (default homeassistant; \"none\" sends no discovery)",
         "PREFIX"},
        {"mqtt-manufacturer",
         "the maker of the generator-set controller, as Home Assistant "
         "shows it on the device",
         "TEXT"},
        {"mqtt-forget",
         "remove the module (each module of --address) from the broker and Home Assistant: "
         "publish empty retained discovery configs and availability, then exit; the port is "
         "not opened"},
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
    // Several modules: the name of the line, each module's name from it below. A name given
    // is taken as it is or refused: rewritten, two names could end up one, and the two
    // monitors would take each other's connection.
    if (options.isSet("mqtt-name")) {
        s.topics.name = options.value("mqtt-name");
        if (!mqtt::isModuleName(s.topics.name)) {
            *error = QStringLiteral("--mqtt-name takes letters, digits, '_' and '-' only "
                                    "([A-Za-z0-9_-]), not \"%1\"")
                         .arg(s.topics.name);
            return false;
        }
    } else {
        s.topics.name =
            mqtt::defaultModuleName(hostName(), options.port, several ? 1 : options.address);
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

    s.device.lang = languageOf(options);
    s.device.manufacturer = options.value("mqtt-manufacturer").trimmed();

    s.user = options.value("mqtt-user");
    if (!readPassword(options, &s.password, error))
        return false;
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
    const bool answering = snapshot.answering();
    publish(m_events.link(snapshot.time, answering));
    publish(m_events.observe(snapshot));
    m_publisher.setAvailable(answering);
    if (const monitor::Reading &version = snapshot.at("version");
        version.current && !version.value.isNull())
        m_publisher.setModuleVersion(QString::number(version.value.toDouble(), 'f', 1));
    m_publisher.publishState(monitor::snapshotJson(snapshot));
}

void MqttFeed::linkLost(const QDateTime &time) {
    publish(m_events.link(time, false));
    m_publisher.setAvailable(false);
}

} // namespace trv::cli

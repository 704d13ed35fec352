#include "mqtt_topics.h"

#include "app/program_version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>

namespace trv::mqtt {

using monitor::ReadingDef;
using monitor::ReadingKind;

std::optional<BrokerAddress> parseBrokerAddress(const QString &text, QString *error) {
    BrokerAddress address;
    QString portText;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0) {
            *error = QStringLiteral("\"%1\": missing ']' after the IPv6 address").arg(text);
            return std::nullopt;
        }
        address.host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':')) {
                *error = QStringLiteral("\"%1\": expected ':PORT' after ']'").arg(text);
                return std::nullopt;
            }
            portText = rest.mid(1);
        }
    } else {
        const qsizetype colon = text.lastIndexOf(u':');
        if (colon >= 0 && text.indexOf(u':') != colon) {
            *error = QStringLiteral("\"%1\": write an IPv6 address as [ADDRESS]:PORT").arg(text);
            return std::nullopt;
        }
        address.host = colon < 0 ? text : text.left(colon);
        if (colon >= 0)
            portText = text.mid(colon + 1);
    }
    // Host names and addresses only: nothing that could reach a shell or a URL parser.
    static const QRegularExpression hostChars(QStringLiteral("^[A-Za-z0-9._:%-]+$"));
    if (address.host.isEmpty() || !hostChars.match(address.host).hasMatch()) {
        *error = QStringLiteral("\"%1\": not a host name or address").arg(text);
        return std::nullopt;
    }
    if (!portText.isNull()) {
        bool ok = false;
        address.port = portText.toInt(&ok);
        if (!ok || address.port < 1 || address.port > 65535) {
            *error = QStringLiteral("\"%1\": the port must be 1..65535").arg(text);
            return std::nullopt;
        }
    }
    return address;
}

QString topicName(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text.toLower()) {
        const bool keep =
            (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        out += keep ? c : u'_';
    }
    return out;
}

bool isModuleName(const QString &text) {
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return rule.match(text).hasMatch();
}

QString clientIdFor(const QString &name) {
    return QStringLiteral("trv572-") + name;
}

QString localHostName() {
    return QSysInfo::machineHostName();
}

QString defaultModuleName(const QString &host, const QString &port, int address) {
    QString base = port;
    if (base.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive)) {
        base = base.mid(6);
        base.remove(u'[');
        base.remove(u']');
    } else if (base.contains(u'/')) {
        base = base.section(u'/', -1);
    }
    QString name = topicName(base);
    // Runs of '_' from dots and colons read badly in a topic.
    static const QRegularExpression runs(QStringLiteral("_+"));
    name.replace(runs, QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("module");
    if (address != 1)
        name += QStringLiteral("_a%1").arg(address);
    // "north.site.example" is "north": the short name is what people call the host.
    QString hostPart = topicName(host.section(u'.', 0, 0));
    hostPart.replace(runs, QStringLiteral("_"));
    while (hostPart.endsWith(u'_'))
        hostPart.chop(1);
    return hostPart.isEmpty() ? name : hostPart + u'_' + name;
}

namespace {

// Units Home Assistant knows by a device class; others go without one.
const char *deviceClassOf(const ReadingDef &def) {
    const QLatin1String unit(def.unit);
    if (unit == QLatin1String("V"))
        return "voltage";
    if (unit == QLatin1String("Hz"))
        return "frequency";
    if (unit == QLatin1String("s") || unit == QLatin1String("h"))
        return "duration";
    return nullptr;
}

bool isCounter(const ReadingDef &def) {
    const QLatin1String key(def.key);
    return key == QLatin1String("run_time") || key == QLatin1String("run_hours") ||
           key == QLatin1String("starts");
}

// The software version is about the module, not its generator: a diagnostic, and no
// statistics of a version number.
bool isDiagnostic(const ReadingDef &def) {
    return QLatin1String(def.key) == QLatin1String("version");
}

// Texts that take one of a known set of values, and that set.
std::span<const char *const> enumOptions(const ReadingDef &def) {
    const QLatin1String key(def.key);
    if (key == QLatin1String("module_state"))
        return monitor::moduleStateKeys();
    if (key == QLatin1String("mode"))
        return monitor::modeKeys();
    return {};
}

// An enum sensor's value outside its options (a code the module does not define, or no
// mode bit set): Home Assistant refuses any value not listed, so it is listed as this.
constexpr char UnknownOption[] = "unknown";

QString alarmListOf(const ReadingDef &def) {
    return QLatin1String(def.key).startsWith(QLatin1String("shutdown_"))
               ? QStringLiteral("shutdowns")
               : QStringLiteral("warnings");
}

QString valueTemplate(const ReadingDef &def) {
    const QString key = QLatin1String(def.key);
    switch (def.kind) {
    case ReadingKind::Number:
    case ReadingKind::Text: {
        const auto options = enumOptions(def);
        if (options.empty()) {
            // null (not read at this tick) renders as None: Home Assistant shows "unknown".
            return QStringLiteral("{{ value_json.%1 }}").arg(key);
        }
        QStringList quoted;
        for (const char *o : options)
            quoted << QStringLiteral("'%1'").arg(QLatin1String(o));
        return QStringLiteral("{% set v = value_json.%1 %}{% if v is none %}None"
                              "{% elif v in [%2] %}{{ v }}{% else %}%3{% endif %}")
            .arg(key, quoted.join(u','), QLatin1String(UnknownOption));
    }
    case ReadingKind::Flag:
        return QStringLiteral("{% if value_json.%1 is none %}None{% elif value_json.%1 %}ON"
                              "{% else %}OFF{% endif %}")
            .arg(key);
    case ReadingKind::Alarm:
        return QStringLiteral("{% set l = value_json.%1 %}{% if l is none %}None"
                              "{% elif l | selectattr('key', 'eq', '%2') | list | count > 0 %}ON"
                              "{% else %}OFF{% endif %}")
            .arg(alarmListOf(def), key);
    }
    return {};
}

QString componentOf(const ReadingDef &def) {
    const bool binary = def.kind == ReadingKind::Flag || def.kind == ReadingKind::Alarm;
    return binary ? QStringLiteral("binary_sensor") : QStringLiteral("sensor");
}

QString configTopic(const Topics &topics, const ReadingDef &def) {
    return QStringLiteral("%1/%2/%3/%4/config")
        .arg(topics.discoveryPrefix, componentOf(def), topics.name, QLatin1String(def.key));
}

} // namespace

std::vector<Message> discoveryMessages(const Topics &topics, const DeviceInfo &info) {
    std::vector<Message> messages;
    if (topics.discoveryPrefix.isEmpty())
        return messages;
    QJsonObject device{
        {QStringLiteral("identifiers"), QJsonArray{QStringLiteral("trv572_") + topics.name}},
        {QStringLiteral("name"), QStringLiteral("TRV572 ") + topics.name},
        {QStringLiteral("model"), QStringLiteral("TRV572")},
    };
    if (!info.swVersion.isEmpty())
        device.insert(QStringLiteral("sw_version"), info.swVersion);
    if (!info.manufacturer.isEmpty())
        device.insert(QStringLiteral("manufacturer"), info.manufacturer);
    // Home Assistant logs which program announced an entity.
    const QJsonObject origin{
        {QStringLiteral("name"), QStringLiteral("trv572ctl")},
        {QStringLiteral("sw_version"), QLatin1String(app::ProgramVersion)},
    };
    // An entity id is lower case letters, digits and '_' only.
    QString entityName = topicName(topics.name);
    entityName.replace(u'-', u'_');
    for (const ReadingDef &def : monitor::readingSchema()) {
        const QString key = QLatin1String(def.key);
        QJsonObject config{
            {QStringLiteral("name"), monitor::readingName(key, info.lang)},
            {QStringLiteral("unique_id"), QStringLiteral("trv572_%1_%2").arg(topics.name, key)},
            {QStringLiteral("default_entity_id"),
             QStringLiteral("%1.trv572_%2_%3").arg(componentOf(def), entityName, key)},
            {QStringLiteral("state_topic"), topics.state()},
            {QStringLiteral("value_template"), valueTemplate(def)},
            {QStringLiteral("availability_topic"), topics.availability()},
            {QStringLiteral("payload_available"), QStringLiteral("online")},
            {QStringLiteral("payload_not_available"), QStringLiteral("offline")},
            {QStringLiteral("device"), device},
            {QStringLiteral("origin"), origin},
        };
        if (*def.unit)
            config.insert(QStringLiteral("unit_of_measurement"), QString::fromUtf8(def.unit));
        if (const auto options = enumOptions(def); !options.empty()) {
            QJsonArray list;
            for (const char *o : options)
                list.append(QLatin1String(o));
            list.append(QLatin1String(UnknownOption));
            config.insert(QStringLiteral("device_class"), QStringLiteral("enum"));
            config.insert(QStringLiteral("options"), list);
        }
        if (isDiagnostic(def)) {
            config.insert(QStringLiteral("entity_category"), QStringLiteral("diagnostic"));
        } else if (def.kind == ReadingKind::Number) {
            if (const char *deviceClass = deviceClassOf(def))
                config.insert(QStringLiteral("device_class"), QLatin1String(deviceClass));
            config.insert(QStringLiteral("state_class"), isCounter(def)
                                                             ? QStringLiteral("total_increasing")
                                                             : QStringLiteral("measurement"));
        }
        if (def.kind == ReadingKind::Alarm)
            config.insert(QStringLiteral("device_class"), QStringLiteral("problem"));
        messages.push_back(
            {configTopic(topics, def), QJsonDocument(config).toJson(QJsonDocument::Compact), true});
    }
    return messages;
}

std::vector<Message> forgetMessages(const Topics &topics) {
    std::vector<Message> messages;
    if (!topics.discoveryPrefix.isEmpty()) {
        for (const ReadingDef &def : monitor::readingSchema())
            messages.push_back({configTopic(topics, def), {}, true});
    }
    messages.push_back({topics.availability(), {}, true});
    return messages;
}

} // namespace trv::mqtt

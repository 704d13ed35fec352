#pragma once

#include "monitor/reading_schema.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// What the publisher sends where: topic names, the Home Assistant discovery messages and
// the event payloads. Plain functions over the reading schema, so they are tested alone.
namespace trv::mqtt {

constexpr int DefaultPort = 1883;
constexpr int DefaultTlsPort = 8883;

struct BrokerAddress {
    QString host;
    int port = 0; // 0: the default for the transport
};

// "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT"; nullopt with a reason otherwise.
std::optional<BrokerAddress> parseBrokerAddress(const QString &text, QString *error);

// A name that is safe as one topic level and an entity id: letters, digits, '_' and '-',
// lower case; anything else becomes '_'.
QString topicName(const QString &text);
// Whether text may be a module's name as given: one or more of A-Z, a-z, 0-9, '_' and '-'
// ([A-Za-z0-9_-]), so it is one topic level and a Home Assistant node id as it stands.
bool isModuleName(const QString &text);
// The MQTT client id of the module's publisher: "trv572-" and its name. The broker lets one
// connection hold it: a second monitor of the same name takes it over.
QString clientIdFor(const QString &name);
// The default name of a module: the host's name, '_', its port ("north_com5",
// "north_gateway7_4001", "north_ttyusb0") and, for an address other than 1, "_a" and the
// address. The host makes it unique across a fleet: two hosts that both watch COM1 would
// otherwise share topics and the client id. host is cut at its first dot; an empty one is
// left out.
QString defaultModuleName(const QString &host, const QString &port, int address);
// This machine's name, for defaultModuleName().
QString localHostName();

struct Topics {
    QString prefix;          // "trv572/<name>"
    QString name;            // the module's name, also the node id of discovery
    QString discoveryPrefix; // "homeassistant"; empty: no discovery

    QString availability() const { return prefix + QStringLiteral("/availability"); }
    QString state() const { return prefix + QStringLiteral("/state"); }
    QString event() const { return prefix + QStringLiteral("/event"); }
    // Home Assistant announces a restart here; discovery is sent again then.
    QString discoveryStatus() const { return discoveryPrefix + QStringLiteral("/status"); }
};

struct Message {
    QString topic;
    QByteArray payload;
    bool retain = false;
};

// What discovery says beyond the topics.
struct DeviceInfo {
    Language lang = Language::English; // of the entity names
    QString swVersion;                 // the module's software version ("2.0"); empty: not read
    QString manufacturer;              // empty: not said
};

// One retained config message per reading: a sensor for numbers and texts (with unit and
// device class where the unit gives one; enum sensors with their options for state and mode),
// a binary_sensor for flags and alarms.
std::vector<Message> discoveryMessages(const Topics &topics, const DeviceInfo &device = {});
// Empty retained messages on every config topic of discoveryMessages() and on the
// availability: Home Assistant removes the entities, and the broker forgets them.
std::vector<Message> forgetMessages(const Topics &topics);


} // namespace trv::mqtt

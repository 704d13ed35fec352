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
// The default name of a module: its port ("com5", "gateway7_4001", "ttyusb0") and,
// for an address other than 1, "_a" and the address.
QString defaultModuleName(const QString &port, int address);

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

// One retained config message per reading: a sensor for numbers and texts (with unit and
// device class where the unit gives one), a binary_sensor for flags and alarms.
std::vector<Message> discoveryMessages(const Topics &topics);


} // namespace trv::mqtt

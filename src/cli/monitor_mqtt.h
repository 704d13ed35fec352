#pragma once

#include "cli.h"
#include "monitor/event_log.h"
#include "monitor/reading_schema.h"
#include "mqtt_publisher.h"

#include <QCommandLineOption>
#include <QList>

#include <vector>

// trv572ctl monitor --mqtt: the options, and the feed from the polling to the publisher.
namespace trv::cli {

// This machine's name as the default monitor names carry it.
QString hostName();

// The environment variable that may hold the broker password (never the command line,
// where every user of the machine can read it in the process list).
inline constexpr char MqttPasswordVariable[] = "TRV572_MQTT_PASSWORD";
// The credential of a systemd unit (LoadCredential=mqtt-password:FILE), read from
// $CREDENTIALS_DIRECTORY when neither of the above is given.
inline constexpr char MqttPasswordCredential[] = "mqtt-password";

QList<QCommandLineOption> mqttOptions();

// The publisher settings the options ask for, one per module of --address (each module is
// a device of its own); none without --mqtt. With several addresses the name and the prefix
// of each get "_aN" (boiler_a2, trv572/boiler_a2). On a bad value, false with a one-line
// reason (a usage error).
bool mqttSettings(const Options &options, std::vector<mqtt::Settings> *perModule, QString *error);

// Each tick's readings as the state, the events they show as they happen, and the
// availability: "online" while the module answers.
class MqttFeed {
public:
    // address: the module's, which its events name.
    MqttFeed(mqtt::Publisher &publisher, int address) : m_publisher(publisher) {
        m_events.setModuleAddress(address);
    }
    void snapshot(const monitor::ReadingSnapshot &snapshot);
    // The module stopped answering or the port was lost.
    void linkLost(const QDateTime &time);

private:
    void publish(const std::vector<monitor::Event> &events);

    mqtt::Publisher &m_publisher;
    monitor::EventLog m_events{1000};
};

} // namespace trv::cli

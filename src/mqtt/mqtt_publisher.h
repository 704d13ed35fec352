#pragma once

#include "mqtt_topics.h"

#include <QObject>
#include <QString>

#include <deque>
#include <memory>

// Publishes a module's readings to an MQTT broker through libmosquitto. The network
// work runs on a thread of its own: a broker that is slow, away or unreachable never
// holds up the polling, and the publisher reconnects by itself.
namespace trv::mqtt {

struct Settings {
    QString host;
    int port = DefaultPort;
    QString user;
    QByteArray password; // never logged nor shown
    QString caFile;      // TLS with this CA when set
    Topics topics;
    DeviceInfo device; // what discovery says of the module
    // Seconds: the broker's measure of a dead client, and the time a connection may take.
    int keepAliveS = 15;
    // Events kept for a broker that is away; more are dropped and counted.
    int maxQueuedEvents = 1000;
};

struct PublisherCounters {
    qint64 states = 0;        // readings messages handed to the broker connection
    qint64 events = 0;        // event messages handed over
    qint64 statesDropped = 0; // readings of ticks while the broker was away
    qint64 eventsDropped = 0; // events beyond the queue while the broker was away
};

class Publisher : public QObject {
    Q_OBJECT
public:
    explicit Publisher(Settings settings, QObject *parent = nullptr);
    ~Publisher() override;

    // Checks what can never work (a CA file that cannot be read) and starts connecting;
    // a broker that is not there yet is no error: it is retried until it is.
    bool start(QString *error);
    // "online" while the module answers, "offline" when the link is lost; retained and
    // sent again after every reconnection. The broker's last will says "offline" too.
    void setAvailable(bool online);
    // One tick's readings (the snapshot JSON): published only while connected, since
    // a reading held for later would arrive as old news.
    void publishState(const QByteArray &json);
    // An event (alarm, state change, link lost): queued while the broker is away, up to
    // maxQueuedEvents.
    void publishEvent(const QByteArray &json);
    // The module's software version as read: discovery is sent again when it changes, so
    // Home Assistant's device shows it.
    void setModuleVersion(const QString &version);
    // Sends "offline", waits up to waitMs for the broker to take it, and disconnects.
    void stop(int waitMs = 1000);

    bool isConnected() const;
    // Whether the broker ever took a connection of this publisher: false at the end of a run
    // means nothing could be published (login refused, a CA that does not match, no broker).
    bool everConnected() const;
    QString broker() const; // "host:port"
    PublisherCounters counters() const;

signals:
    void connected(const QString &broker);
    // The connection failed, was refused or was lost; the publisher retries by itself.
    // Another client taking over the client id is said once, as "another monitor uses this
    // name (CLIENT_ID)".
    void connectionProblem(const QString &message);

private:
    struct Client;
    void onConnected();
    void publishAvailability();
    void publishDiscovery();
    bool send(const QString &topic, const QByteArray &payload, bool retain);

    std::shared_ptr<Client> m_client;
    std::vector<Message> m_discovery;
    DeviceInfo m_device;
    std::deque<QByteArray> m_queuedEvents;
    PublisherCounters m_counters;
    bool m_online = false;
    bool m_availabilityKnown = false;
};

// Removes a module from the broker and Home Assistant: connects once, publishes
// forgetMessages(settings.topics), and returns once the broker acknowledged each of them.
// The connection has a client id of its own and no last will, so a monitor of that name
// that still runs keeps its connection. False with a one-line reason.
bool forget(const Settings &settings, int timeoutMs, QString *error);

} // namespace trv::mqtt

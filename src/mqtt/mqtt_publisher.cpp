#include "mqtt_publisher.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

Q_LOGGING_CATEGORY(lcMqtt, "trv572.mqtt", QtWarningMsg)

namespace trv::mqtt {
namespace {

constexpr int Qos = 1; // every message is acknowledged: nothing lost on a busy broker
constexpr int MaxBackoffS = 30;
// A connection the broker ends sooner than this after taking it was hardly used.
constexpr std::chrono::seconds QuickLoss{5};

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString errorText(int rc, int savedErrno) {
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    if (rc == MOSQ_ERR_EAI)
        return QStringLiteral("the host name cannot be resolved");
    return QString::fromUtf8(mosquitto_strerror(rc));
}

} // namespace

// What the network thread and the publisher share. It lives as long as either of them,
// so a thread still stuck in a connect when the program ends never touches freed memory.
struct Publisher::Client {
    Settings settings;
    QString broker; // "host:port" for messages
    mosquitto *mosq = nullptr;
    std::thread thread;

    std::mutex mutex; // guards what follows
    std::condition_variable wake;
    bool stopping = false;
    bool finished = false;
    Publisher *owner = nullptr; // null once the publisher is gone
    QString lastProblem;        // said once, until it changes or a connection succeeds
    // Messages handed over and not yet acknowledged. A stop waits for them: an
    // acknowledgement that came after the DISCONNECT would be a protocol error to
    // libmosquitto, which then drops the connection, and the broker sends the last will.
    std::set<int> unacked;

    QByteArray clientId;

    std::atomic<bool> connected{false};
    std::atomic<bool> everConnected{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> refused{false}; // this attempt's login was refused (and said so)
    // MQTT 5 says why the broker ends a connection, a takeover of the client id included;
    // a broker that speaks only 3.1.1 is asked in 3.1.1 from then on.
    std::atomic<bool> useV5{true};
    std::atomic<bool> retryOlderProtocol{false};
    std::atomic<bool> takenOver{false}; // this connection was taken by another client
    // The network thread's own: when this attempt's connection was taken, and whether a
    // takeover was said.
    std::optional<std::chrono::steady_clock::time_point> connectedAt;
    bool takeoverSaid = false;

    ~Client() {
        if (mosq)
            mosquitto_destroy(mosq);
    }

    // Runs f(publisher) on the publisher's thread, if the publisher still exists.
    template <typename F> void post(F f) {
        std::lock_guard lock(mutex);
        if (Publisher *p = owner)
            QMetaObject::invokeMethod(
                p, [p, f] { f(p); }, Qt::QueuedConnection);
    }

    void problem(const QString &message) {
        {
            std::lock_guard lock(mutex);
            if (message == lastProblem || stopping)
                return;
            lastProblem = message;
        }
        post([message](Publisher *p) { emit p->connectionProblem(message); });
    }

    void sayTakeover() {
        if (std::exchange(takeoverSaid, true))
            return;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
        }
        post([id = QString::fromUtf8(clientId)](Publisher *p) {
            emit p->connectionProblem(
                QStringLiteral("another monitor uses this name (%1)").arg(id));
        });
    }

    void run() {
        using Clock = std::chrono::steady_clock;
        int backoffS = 1;
        // Connections in a row that the broker ended soon after taking them, while it takes
        // every new one at once: another client holds the client id. MQTT 5 brokers may say
        // so (reason 0x8E); others, mosquitto 2.0 among them, only close the connection.
        int quickLosses = 0;
        // Grows while the id is taken from us again and again: two monitors of one name
        // take turns ever more slowly instead of flapping every second.
        int takeoverWaitS = 0;
        while (!stopRequested) {
            mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION,
                                 useV5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
            // Blocking (name lookup, TCP connect) but on this thread only.
            refused = false;
            retryOlderProtocol = false;
            takenOver = false;
            connectedAt.reset();
            errno = 0;
            int rc = mosquitto_connect(mosq, settings.host.toUtf8().constData(), settings.port,
                                       settings.keepAliveS);
            const int connectErrno = errno;
            if (rc == MOSQ_ERR_SUCCESS) {
                while ((rc = mosquitto_loop(mosq, 1000, 1)) == MOSQ_ERR_SUCCESS) {
                    // A stop leaves once what was queued has gone out, its DISCONNECT last:
                    // a connection dropped without it would have the broker send the will.
                    if (stopRequested && !mosquitto_want_write(mosq))
                        break;
                }
                connected = false;
                if (retryOlderProtocol)
                    continue;
                if (stopRequested)
                    break;
                if (connectedAt) {
                    backoffS = 1;
                    const auto lasted = Clock::now() - *connectedAt;
                    quickLosses = takenOver || lasted < QuickLoss ? quickLosses + 1 : 0;
                    if (takenOver || quickLosses >= 2 ||
                        (takeoverSaid && lasted < std::chrono::seconds(2 * MaxBackoffS))) {
                        sayTakeover();
                        takeoverWaitS = std::clamp(takeoverWaitS * 2, 2, MaxBackoffS);
                        backoffS = takeoverWaitS;
                    } else {
                        takeoverWaitS = 0;
                        problem(QStringLiteral("lost the connection to the broker %1; "
                                               "reconnecting")
                                    .arg(broker));
                    }
                } else if (!refused) {
                    // A refused login was said by the callback.
                    problem(QStringLiteral("no answer from the broker %1: %2")
                                .arg(broker, errorText(rc, errno)));
                }
            } else {
                problem(QStringLiteral("cannot connect to the broker %1: %2")
                            .arg(broker, errorText(rc, connectErrno)));
            }
            std::unique_lock lock(mutex);
            if (wake.wait_for(lock, std::chrono::seconds(backoffS), [this] { return stopping; }))
                break;
            backoffS = std::min(backoffS * 2, MaxBackoffS);
        }
        std::lock_guard lock(mutex);
        finished = true;
        wake.notify_all();
    }

    static void onConnect(mosquitto *, void *obj, int rc) {
        auto *c = static_cast<Client *>(obj);
        if (rc == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION && c->useV5) {
            c->useV5 = false;
            c->retryOlderProtocol = true;
            mosquitto_disconnect(c->mosq);
            return;
        }
        if (rc != 0) {
            c->refused = true;
            // 1..5 are the 3.1.1 answers; MQTT 5 answers with reason codes from 128 on.
            const char *why = rc < 128 ? mosquitto_connack_string(rc) : mosquitto_reason_string(rc);
            c->problem(QStringLiteral("the broker %1 refused the connection: %2")
                           .arg(c->broker, QString::fromUtf8(why)));
            return;
        }
        c->connected = true;
        c->everConnected = true;
        c->connectedAt = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(c->mutex);
            c->lastProblem.clear();
        }
        if (!c->settings.topics.discoveryPrefix.isEmpty())
            mosquitto_subscribe(c->mosq, nullptr,
                                c->settings.topics.discoveryStatus().toUtf8().constData(), Qos);
        c->post([](Publisher *p) { p->onConnected(); });
    }

    static void onDisconnect(mosquitto *, void *obj, int rc) {
        auto *c = static_cast<Client *>(obj);
        c->connected = false;
        if (rc == MQTT_RC_SESSION_TAKEN_OVER)
            c->takenOver = true;
    }

    static void onPublish(mosquitto *, void *obj, int mid) {
        auto *c = static_cast<Client *>(obj);
        std::lock_guard lock(c->mutex);
        if (c->unacked.erase(mid) && c->unacked.empty())
            c->wake.notify_all();
    }

    static void onMessage(mosquitto *, void *obj, const mosquitto_message *message) {
        auto *c = static_cast<Client *>(obj);
        const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
        // Home Assistant came back: it forgot the entities that it was not told retained.
        if (payload == "online")
            c->post([](Publisher *p) { p->publishDiscovery(); });
    }
};

Publisher::Publisher(Settings settings, QObject *parent)
    : QObject(parent), m_client(std::make_shared<Client>()) {
    m_client->settings = std::move(settings);
    m_client->owner = this;
    const Settings &s = m_client->settings;
    m_client->broker =
        (s.host.contains(u':') ? '[' + s.host + ']' : s.host) + ':' + QString::number(s.port);
}

Publisher::~Publisher() {
    stop();
    std::lock_guard lock(m_client->mutex);
    m_client->owner = nullptr;
}

bool Publisher::start(QString *error) {
    initLibrary();
    Client &c = *m_client;
    const Settings &s = c.settings;
    if (!s.caFile.isEmpty()) {
        const QFileInfo ca(s.caFile);
        if (!ca.isFile() || !ca.isReadable()) {
            *error = QStringLiteral("cannot read the CA file %1").arg(s.caFile);
            return false;
        }
    }
    // A fixed client id: a restarted monitor takes its old session over at once, so the
    // old session's last will cannot arrive after the new "online".
    c.clientId = clientIdFor(s.topics.name).toUtf8();
    c.mosq = mosquitto_new(c.clientId.constData(), true, &c);
    if (!c.mosq) {
        *error = QStringLiteral("cannot create the MQTT client: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    mosquitto_threaded_set(c.mosq, true);
    mosquitto_int_option(c.mosq, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(c.mosq, &Client::onConnect);
    mosquitto_disconnect_callback_set(c.mosq, &Client::onDisconnect);
    mosquitto_publish_callback_set(c.mosq, &Client::onPublish);
    mosquitto_message_callback_set(c.mosq, &Client::onMessage);

    const QByteArray will = s.topics.availability().toUtf8();
    int rc = mosquitto_will_set(c.mosq, will.constData(), 7, "offline", Qos, true);
    if (rc == MOSQ_ERR_SUCCESS && !s.user.isEmpty())
        rc = mosquitto_username_pw_set(c.mosq, s.user.toUtf8().constData(),
                                       s.password.isNull() ? nullptr : s.password.constData());
    if (rc == MOSQ_ERR_SUCCESS && !s.caFile.isEmpty())
        rc = mosquitto_tls_set(c.mosq, QFile::encodeName(s.caFile).constData(), nullptr, nullptr,
                               nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("MQTT settings refused: %1").arg(errorText(rc, errno));
        return false;
    }
    m_device = s.device;
    m_discovery = discoveryMessages(s.topics, m_device);
    c.thread = std::thread([client = m_client] { client->run(); });
    return true;
}

bool Publisher::isConnected() const {
    return m_client->connected;
}

bool Publisher::everConnected() const {
    return m_client->everConnected;
}

QString Publisher::broker() const {
    return m_client->broker;
}

bool Publisher::send(const QString &topic, const QByteArray &payload, bool retain) {
    if (!m_client->mosq)
        return false;
    int mid = -1;
    // Held across the publish: the acknowledgement may come before publish returns.
    std::lock_guard lock(m_client->mutex);
    const int rc = mosquitto_publish(m_client->mosq, &mid, topic.toUtf8().constData(),
                                     int(payload.size()), payload.constData(), Qos, retain);
    if (rc == MOSQ_ERR_SUCCESS)
        m_client->unacked.insert(mid);
    if (rc != MOSQ_ERR_SUCCESS)
        qCDebug(lcMqtt) << "publish to" << topic << "failed:" << mosquitto_strerror(rc);
    return rc == MOSQ_ERR_SUCCESS;
}

void Publisher::onConnected() {
    if (!isConnected())
        return;
    emit connected(m_client->broker);
    publishAvailability();
    publishDiscovery();
    while (!m_queuedEvents.empty() && isConnected()) {
        if (send(m_client->settings.topics.event(), m_queuedEvents.front(), false))
            ++m_counters.events;
        m_queuedEvents.pop_front();
    }
}

void Publisher::publishAvailability() {
    // Once the broker holds it, the same state set again is no news.
    if (isConnected() &&
        send(m_client->settings.topics.availability(), m_online ? "online" : "offline", true))
        m_availabilityKnown = true;
}

void Publisher::publishDiscovery() {
    if (!isConnected())
        return;
    for (const Message &m : m_discovery)
        send(m.topic, m.payload, m.retain);
}

void Publisher::setModuleVersion(const QString &version) {
    if (version.isEmpty() || version == m_device.swVersion)
        return;
    m_device.swVersion = version;
    m_discovery = discoveryMessages(m_client->settings.topics, m_device);
    publishDiscovery();
}

void Publisher::setAvailable(bool online) {
    if (m_online == online && m_availabilityKnown)
        return;
    m_online = online;
    m_availabilityKnown = true;
    publishAvailability();
}

void Publisher::publishState(const QByteArray &json) {
    if (isConnected() && send(m_client->settings.topics.state(), json, false))
        ++m_counters.states;
    else
        ++m_counters.statesDropped;
}

void Publisher::publishEvent(const QByteArray &json) {
    if (isConnected() && m_queuedEvents.empty()) {
        if (send(m_client->settings.topics.event(), json, false)) {
            ++m_counters.events;
            return;
        }
    }
    if (int(m_queuedEvents.size()) >= m_client->settings.maxQueuedEvents) {
        m_queuedEvents.pop_front(); // the oldest go first, as in the event log
        ++m_counters.eventsDropped;
    }
    m_queuedEvents.push_back(json);
}

PublisherCounters Publisher::counters() const {
    return m_counters;
}

void Publisher::stop(int waitMs) {
    Client &c = *m_client;
    if (!c.thread.joinable())
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // While connected the broker holds the availability last set: "offline" is said once.
    const bool saidOffline = m_availabilityKnown && !m_online;
    m_online = false;
    m_availabilityKnown = true;
    if (isConnected() && !saidOffline)
        send(c.settings.topics.availability(), "offline", true);
    {
        std::unique_lock lock(c.mutex);
        c.wake.wait_until(lock, deadline, [&c] { return c.unacked.empty() || !c.connected; });
    }
    {
        std::lock_guard lock(c.mutex);
        c.stopping = true;
    }
    // Queued before the network thread is told to stop, so it sends it on its way out.
    mosquitto_disconnect(c.mosq);
    {
        std::lock_guard lock(c.mutex);
        c.stopRequested = true;
        c.wake.notify_all();
    }
    std::unique_lock lock(c.mutex);
    if (c.wake.wait_until(lock, deadline + std::chrono::milliseconds(waitMs),
                          [&c] { return c.finished; })) {
        lock.unlock();
        c.thread.join();
    } else {
        // Stuck in a name lookup or a connect: it ends on its own and frees the client.
        lock.unlock();
        c.thread.detach();
    }
}

namespace {

// What the one connection of forget() waits for, from libmosquitto's callbacks.
struct ForgetState {
    int connack = -1; // -1: no answer yet
    std::set<int> unacked;
};

} // namespace

bool forget(const Settings &s, int timeoutMs, QString *error) {
    initLibrary();
    const QString broker =
        (s.host.contains(u':') ? '[' + s.host + ']' : s.host) + ':' + QString::number(s.port);
    if (!s.caFile.isEmpty() && !QFileInfo(s.caFile).isReadable()) {
        *error = QStringLiteral("cannot read the CA file %1").arg(s.caFile);
        return false;
    }
    ForgetState state;
    const QByteArray id = (clientIdFor(s.topics.name) + QStringLiteral("-forget")).toUtf8();
    mosquitto *mosq = mosquitto_new(id.constData(), true, &state);
    if (!mosq) {
        *error = QStringLiteral("cannot create the MQTT client: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const std::unique_ptr<mosquitto, void (*)(mosquitto *)> owner(mosq, mosquitto_destroy);
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq, [](mosquitto *, void *obj, int rc) {
        static_cast<ForgetState *>(obj)->connack = rc;
    });
    mosquitto_publish_callback_set(mosq, [](mosquitto *, void *obj, int mid) {
        static_cast<ForgetState *>(obj)->unacked.erase(mid);
    });
    int rc = MOSQ_ERR_SUCCESS;
    if (!s.user.isEmpty())
        rc = mosquitto_username_pw_set(mosq, s.user.toUtf8().constData(),
                                       s.password.isNull() ? nullptr : s.password.constData());
    if (rc == MOSQ_ERR_SUCCESS && !s.caFile.isEmpty())
        rc = mosquitto_tls_set(mosq, QFile::encodeName(s.caFile).constData(), nullptr, nullptr,
                               nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("MQTT settings refused: %1").arg(errorText(rc, errno));
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto timeLeft = [&] { return std::chrono::steady_clock::now() < deadline; };
    errno = 0;
    rc = mosquitto_connect(mosq, s.host.toUtf8().constData(), s.port, s.keepAliveS);
    if (rc != MOSQ_ERR_SUCCESS) {
        *error =
            QStringLiteral("cannot connect to the broker %1: %2").arg(broker, errorText(rc, errno));
        return false;
    }
    while (state.connack < 0 && timeLeft() &&
           (rc = mosquitto_loop(mosq, 100, 1)) == MOSQ_ERR_SUCCESS) {
    }
    if (state.connack != 0) {
        *error = state.connack > 0
                     ? QStringLiteral("the broker %1 refused the connection: %2")
                           .arg(broker, QString::fromUtf8(mosquitto_connack_string(state.connack)))
                     : QStringLiteral("no answer from the broker %1").arg(broker);
        return false;
    }
    for (const Message &m : forgetMessages(s.topics)) {
        int mid = -1;
        const QByteArray topic = m.topic.toUtf8();
        rc = mosquitto_publish(mosq, &mid, topic.constData(), 0, nullptr, Qos, true);
        if (rc != MOSQ_ERR_SUCCESS) {
            *error = QStringLiteral("cannot publish to %1: %2").arg(m.topic, errorText(rc, errno));
            return false;
        }
        state.unacked.insert(mid);
    }
    while (!state.unacked.empty() && timeLeft() &&
           (rc = mosquitto_loop(mosq, 100, 1)) == MOSQ_ERR_SUCCESS) {
    }
    const bool done = state.unacked.empty();
    mosquitto_disconnect(mosq);
    mosquitto_loop(mosq, 100, 1);
    if (!done)
        *error = QStringLiteral("the broker %1 did not confirm the removal in time").arg(broker);
    return done;
}

} // namespace trv::mqtt

/*
 * Connects a tool-side transport to simulated modules in the same process. Each named line enters
 * itself in a process-wide table guarded by a mutex; the "sim" scheme looks a name up there and
 * opens the line, which hands out one transport at a time. A frame given to send() reaches the bus
 * on a later event-loop turn. The bus's replies come back through writeSome() into the transport's
 * bounded input, and readyRead is announced through a queued call, so several arrivals in one turn
 * share one announcement. Unplugging or destroying the line makes its transport emit closing() and
 * then lost().
 */
#include "in_process_transport.h"

#include "control_channel.h"

#include <QHash>
#include <QMetaObject>
#include <QMutex>

namespace trv::sim {
namespace {

// Function-local statics exist from first use, whatever the order of static initialisation.
QMutex &registryLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, InProcessLine *> &registry()
{
    static QHash<QString, InProcessLine *> lines;
    return lines;
}

// A null error is left alone. Every failure reported here is a System failure carrying why.
void fail(Failure *error, const QString &why)
{
    if (error)
        *error = Failure(FailureCode::System, {why});
}

} // namespace

InProcessTransport::InProcessTransport(InProcessLine &line) : m_line(&line) {}

// After close() or lose(), m_line is already null, so a transport that has lost its line never
// calls back into it.
InProcessTransport::~InProcessTransport()
{
    if (m_line)
        m_line->detach(this);
}

void InProcessTransport::shut()
{
    m_line = nullptr;
    m_input.clear();
}

// The line is freed before closing() is emitted, so a handler of closing() can open the line again
// at once.
void InProcessTransport::close()
{
    if (!m_line)
        return;
    m_line->detach(this);
    shut();
    emit closing();
}

// The line has already let go of this transport. The QPointer notices when a receiver of closing()
// deletes it, and lost() is emitted only while it still exists.
void InProcessTransport::lose()
{
    if (!m_line)
        return;
    shut();
    const QPointer<InProcessTransport> self(this);
    emit closing();
    if (self)
        emit lost();
}

bool InProcessTransport::send(const QByteArray &frame)
{
    if (!m_line)
        return false;
    // The request is on the line when it was sent; the modules see it a turn later.
    const qint64 atNs = m_line->now();
    QMetaObject::invokeMethod(
        this,
        [this, frame, atNs] {
            // The line may have been unplugged, destroyed or closed between send() and this turn;
            // the frame is then dropped without a word.
            if (m_line)
                m_line->request(this, frame, atNs);
        },
        Qt::QueuedConnection);
    return true;
}

QByteArray InProcessTransport::take(qint64 max)
{
    // max is clamped to what is held: a negative max takes nothing. With 10 bytes held, take(4)
    // returns 4 bytes and leaves 6.
    const qsizetype n = qsizetype(std::clamp<qint64>(max, 0, m_input.size()));
    // A buffer of its own, exactly as long as what was taken.
    QByteArray out(m_input.constData(), n);
    m_input.remove(0, n);
    return out;
}

qint64 InProcessTransport::discardInput()
{
    // Returns how many bytes were thrown away; the input is left empty.
    return std::exchange(m_input, {}).size();
}

void InProcessTransport::setWakeCount(int bytes)
{
    // A negative count counts as 0. Lowering the count to what is already held announces at once
    // rather than waiting for more bytes.
    m_wakeCount = std::max(0, bytes);
    if (!m_input.isEmpty() && m_input.size() >= m_wakeCount)
        announce();
}

void InProcessTransport::arrive(const char *data, qsizetype size)
{
    // The input never grows past MaxInputBytes. With 65530 bytes held and 10 arriving, 6 are kept
    // and 4 are counted as dropped.
    const qsizetype room = MaxInputBytes - m_input.size();
    const qsizetype kept = std::min(size, room);
    m_input.append(data, kept);
    m_dropped += size - kept;
    // A wake count of 0 still needs at least one byte, so an empty arrival never announces.
    if (m_input.size() >= std::max(m_wakeCount, 1))
        announce();
}

void InProcessTransport::replyComplete()
{
    // The whole reply is in, however short of the wake count.
    if (!m_input.isEmpty())
        announce();
}

void InProcessTransport::announce()
{
    // Only one queued announcement is outstanding at a time. The flag is cleared inside the call
    // before readyRead, so bytes arriving during a handler schedule another.
    if (std::exchange(m_announcing, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_announcing = false;
            // The input may have been taken, or the transport closed, before this turn came.
            if (m_line && !m_input.isEmpty())
                emit readyRead();
        },
        Qt::QueuedConnection);
}

InProcessLine::InProcessLine(const QString &name, const InProcessOptions &options,
                             QObject *parent)
    : PacedLine(parent), m_name(name), m_bus(options.addresses, options.version, options.stepMs)
{
    setPacing(options.pacing);
    setLatencyMs(options.latencyMs);
    // The table is filled last, so only a fully built line can be found. QHash::insert replaces
    // any line already under the name.
    m_control = std::make_unique<ControlChannel>(*this, false);
    m_bus.start();
    QMutexLocker locker(&registryLock());
    registry().insert(m_name, this);
}

InProcessLine::~InProcessLine()
{
    {
        QMutexLocker locker(&registryLock());
        // A newer line that took the name over keeps its entry.
        if (registry().value(m_name) == this)
            registry().remove(m_name);
    }
    // The caller owns the transport; the line only tells it the line is gone. lose() nulls the
    // transport's m_line, so its later destruction does not reach back into this line.
    if (InProcessTransport *t = m_transport.data()) {
        m_transport = nullptr;
        t->lose();
    }
}

InProcessLine *InProcessLine::find(const QString &name)
{
    QMutexLocker locker(&registryLock());
    return registry().value(name);
}

std::unique_ptr<InProcessTransport> InProcessLine::open(Failure *error)
{
    // Unplugged is checked before in use. The line keeps only a QPointer to the transport it hands
    // out.
    if (!m_plugged) {
        fail(error, QStringLiteral("%1 is unplugged").arg(device()));
        return nullptr;
    }
    if (m_transport) {
        fail(error, QStringLiteral("%1 is in use (one connection at a time)").arg(device()));
        return nullptr;
    }
    std::unique_ptr<InProcessTransport> transport(new InProcessTransport(*this));
    m_transport = transport.get();
    return transport;
}

void InProcessLine::detach(InProcessTransport *transport)
{
    // A transport that is no longer the current one changes nothing.
    if (m_transport != transport)
        return;
    m_transport = nullptr;
    // Replies still on the way are gone with the port, and so is a torn request.
    dropQueue();
    m_assembler.clear();
}

void InProcessLine::unplug()
{
    m_plugged = false;
    if (InProcessTransport *t = m_transport.data()) {
        detach(t);
        t->lose();
    }
}

bool InProcessLine::plug(QString *)
{
    // Always succeeds; the error argument is never written.
    m_plugged = true;
    return true;
}

QString InProcessLine::control(const QString &command)
{
    // Whitespace is trimmed and collapsed first, so " fault  silence 1" is taken as "fault silence
    // 1".
    return QString::fromUtf8(m_control->execute(command.simplified().toUtf8()));
}

void InProcessLine::request(InProcessTransport *from, const QByteArray &bytes, qint64 atNs)
{
    // Bytes from any transport but the current one are ignored. The bus cuts them into frames with
    // this line's assembler and queues the replies on this line, timed from atNs.
    if (from == m_transport)
        m_bus.serve(*this, m_assembler, bytes, atNs);
}

qsizetype InProcessLine::writeSome(const char *data, qsizetype size)
{
    // Returns -1 with no transport. Otherwise the whole chunk counts as written, even bytes the
    // transport drops as overrun.
    if (!m_transport)
        return -1;
    m_transport->arrive(data, size);
    return size;
}

void InProcessLine::drained()
{
    // Once the queued bytes are all out, a reply shorter than the wake count is still announced.
    if (m_transport)
        m_transport->replyComplete();
}

void registerSimScheme()
{
    registerTransportScheme(
        QStringLiteral("sim"),
        [](const QString &device, Failure *error) -> std::unique_ptr<Transport> {
            const QString name = device.mid(device.indexOf(QLatin1String("://")) + 3);
            InProcessLine *line = InProcessLine::find(name);
            if (!line) {
                fail(error, QStringLiteral("no in-process line named \"%1\"").arg(name));
                return nullptr;
            }
            return line->open(error);
        });
}

} // namespace trv::sim

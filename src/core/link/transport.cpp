#include "transport.h"

#include <QHash>
#include <QMutex>

namespace trv {
namespace {

QMutex &registryLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, TransportFactory> &registry()
{
    static QHash<QString, TransportFactory> factories;
    return factories;
}

} // namespace

void registerTransportScheme(const QString &scheme, TransportFactory factory)
{
    QMutexLocker locker(&registryLock());
    registry().insert(scheme.toLower(), std::move(factory));
}

TransportFactory transportFactoryFor(const QString &device)
{
    const qsizetype colon = device.indexOf(QLatin1String("://"));
    if (colon <= 0)
        return {};
    QMutexLocker locker(&registryLock());
    return registry().value(device.left(colon).toLower());
}

} // namespace trv

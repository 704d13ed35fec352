#include "port_map.h"

#include "app/app_paths.h"
#include "files/safe_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace trv {

PortMap PortMap::defaults()
{
    PortMap map;
    for (int n = FirstComPort; n <= LastComPort; ++n) {
#ifdef Q_OS_WIN
        map.m_devices[n] = QStringLiteral("COM%1").arg(n);
#else
        if (n <= 8)
            map.m_devices[n] = QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
        else if (n <= 12)
            map.m_devices[n] = QStringLiteral("/dev/ttyACM%1").arg(n - 9);
        else
            map.m_devices[n] = QStringLiteral("/dev/ttyS%1").arg(n - 13);
#endif
    }
    return map;
}

void PortMap::applyText(const QString &text)
{
    static const QRegularExpression pair(QStringLiteral("^\\s*COM(\\d+)\\s*=\\s*(.+?)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression separators(QStringLiteral("[\\n;,]"));
    for (QString line : text.split(separators)) {
        const int hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        const auto m = pair.match(line);
        if (!m.hasMatch())
            continue;
        const int n = m.captured(1).toInt();
        if (n >= FirstComPort && n <= LastComPort)
            m_devices[n] = m.captured(2);
    }
}

bool PortMap::applyFile(const QString &path)
{
    QByteArray text;
    Failure why;
    switch (files::readRegularFile(path, PortsFileLimit, &text, &why)) {
    case files::ReadStatus::Missing:
        return true;
    case files::ReadStatus::Failed:
        m_problems.append({path, why});
        return false;
    case files::ReadStatus::Read:
        break;
    }
    applyText(QString::fromUtf8(text));
    return true;
}

PortMap PortMap::system()
{
    PortMap map = defaults();
    if (QCoreApplication::instance())
        map.applyFile(app::AppPaths::portsFileFor(QCoreApplication::applicationDirPath()));
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!userDir.isEmpty())
        map.applyFile(userDir + QStringLiteral("/trv572/ports.conf"));
    map.applyText(qEnvironmentVariable("TRV572_PORTS"));
    return map;
}

int comNumberOf(const QString &entry)
{
    if (!entry.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int n = entry.mid(3).toInt(&ok);
    return ok ? n : 0;
}

QString comEntry(int comNo) { return QStringLiteral("COM%1").arg(comNo); }

} // namespace trv

#include "virtual_line.h"

namespace trv::sim {

VirtualLine::VirtualLine(const SimOptions &options, QObject *parent)
    : QObject(parent), m_bus(options.addresses, options.version, options.stepMs),
      m_port(options.linkPath)
{
    m_bus.setTrace(options.trace);
    m_port.setPacing(options.pacing);
    m_port.setLatencyMs(options.latencyMs);
    connect(&m_port, &PtyPort::received, this, [this](const QByteArray &bytes, qint64 atNs) {
        m_bus.serve(m_port, m_assembler, bytes, atNs);
    });
    if (options.tcpPort >= 0) {
        m_tcp = std::make_unique<TcpLine>(quint16(options.tcpPort));
        m_tcp->setPacing(options.pacing);
        m_tcp->setLatencyMs(options.latencyMs);
        connect(m_tcp.get(), &TcpLine::received, this,
                [this](const QByteArray &bytes, qint64 atNs) {
                    m_bus.serve(*m_tcp, m_tcpAssembler, bytes, atNs);
                });
        connect(m_tcp.get(), &TcpLine::clientChanged, this, [this] { m_tcpAssembler.clear(); });
    }
}

bool VirtualLine::start(QString *error)
{
    if (!m_port.open(error) || (m_tcp && !m_tcp->open(error)))
        return false;
    m_bus.start();
    return true;
}

QString VirtualLine::where() const
{
    return m_tcp ? m_port.linkPath() + ' ' + m_tcp->url() : m_port.linkPath();
}

void VirtualLine::unplug()
{
    m_port.close();
    m_assembler.clear();
    if (m_tcp)
        m_tcp->close(); // connections are refused until the line is plugged again
}

bool VirtualLine::plug(QString *error)
{
    return m_port.open(error) && (!m_tcp || m_tcp->open(error));
}

bool VirtualLine::dropClient(int afterReplies)
{
    if (!m_tcp)
        return false;
    m_tcp->dropClient(afterReplies);
    return true;
}

} // namespace trv::sim

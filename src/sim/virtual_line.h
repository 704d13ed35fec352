#pragma once

#include "module_bus.h"
#include "module_protocol.h"
#include "pty_port.h"
#include "sim_line.h"
#include "sim_options.h"
#include "tcp_line.h"

#include <QObject>

#include <memory>

namespace trv::sim {

// The simulator's line: a pseudo-terminal, and a TCP port when asked, carrying the
// bytes of the modules on it.
class VirtualLine : public QObject, public SimLine {
    Q_OBJECT
public:
    explicit VirtualLine(const SimOptions &options, QObject *parent = nullptr);

    // Opens the line and runs the modules; false with error when the link cannot be
    // published.
    bool start(QString *error);

    ModuleBus &bus() override { return m_bus; }
    void unplug() override;
    bool plug(QString *error) override;
    // The link path, and "tcp://127.0.0.1:PORT" after it when the line listens on TCP too.
    QString where() const override;
    bool dropClient(int afterReplies) override;

private:
    ModuleBus m_bus;
    PtyPort m_port;
    RequestAssembler m_assembler;
    std::unique_ptr<TcpLine> m_tcp;
    RequestAssembler m_tcpAssembler;
};

} // namespace trv::sim

#pragma once

#include "paced_line.h"

#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace trv::sim {

// The module's end of the serial line: a pseudo-terminal whose slave is published
// as a symbolic link.
class PtyPort : public PacedLine {
    Q_OBJECT
public:
    explicit PtyPort(QString linkPath, QObject *parent = nullptr);
    ~PtyPort() override;

    // Creates the pseudo-terminal and the link (a stale link is replaced; any other
    // file at the path is left alone and the open fails).
    bool open(QString *error);
    // Closes the pseudo-terminal and removes the link, as an unplugged adapter.
    void close();
    bool isOpen() const { return m_master >= 0; }

    QString linkPath() const { return m_linkPath; }
    QString slaveName() const { return m_slaveName; }

protected:
    bool canSend() const override { return isOpen(); }
    qsizetype writeSome(const char *data, qsizetype size) override;

private:
    bool publishLink(QString *error);
    void removeLink();
    void readAvailable();

    QString m_linkPath;
    QString m_slaveName;
    int m_master = -1;
    // Held open and never read: without it the master reports hang-up each time the
    // client closes the port, and the notifier would fire without end.
    int m_slave = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_readRetry;
};

} // namespace trv::sim

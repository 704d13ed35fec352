#pragma once

#include <QObject>

namespace trv {

class SerialLink;

// A cycle of exchanges with the module driven by a page's timer: one tick at a time, and
// the TxD/RxD lamps of the page.
class ExchangeCycle : public QObject {
    Q_OBJECT
public:
    bool txdLamp() const { return m_txd; }
    bool rxdLamp() const { return m_rxd; }

signals:
    // The page's TxD / RxD lamps: green while true, white otherwise.
    void lampsChanged(bool txdGreen, bool rxdGreen);
    // A tick fell due while an exchange was still waiting and skipped its turn.
    void tickSkipped();

protected:
    explicit ExchangeCycle(SerialLink &link, QObject *parent = nullptr);

    // The reads and writes wait for replies with the window alive, so a tick can fall due
    // while an earlier tick (or any other exchange) still waits: false, with tickSkipped,
    // when it must skip its turn. Otherwise the tick runs with TxD lit until endTick().
    [[nodiscard]] bool beginTick();
    void endTick();
    void setLamps(bool txd, bool rxd);

    SerialLink &m_link;

private:
    bool m_inTick = false;
    bool m_txd = false;
    bool m_rxd = false;
};

} // namespace trv

#include "exchange_cycle.h"

#include "serial_link.h"

namespace trv {

ExchangeCycle::ExchangeCycle(SerialLink &link, QObject *parent) : QObject(parent), m_link(link) {}

bool ExchangeCycle::beginTick() {
    if (m_inTick || m_link.isBusy()) {
        emit tickSkipped();
        return false;
    }
    m_inTick = true;
    setLamps(true, false);
    return true;
}

void ExchangeCycle::endTick() {
    m_inTick = false;
    setLamps(false, m_rxd);
}

void ExchangeCycle::setLamps(bool txd, bool rxd) {
    if (txd == m_txd && rxd == m_rxd)
        return;
    m_txd = txd;
    m_rxd = rxd;
    emit lampsChanged(txd, rxd);
}

} // namespace trv

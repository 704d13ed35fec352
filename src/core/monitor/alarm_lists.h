#pragma once

#include <QStringList>

#include <cstdint>

namespace trv::monitor {

// The four state lists of the state display. Each holds a text at most once, in
// the order the texts were added; only the adders and removers below change them.
class AlarmLists {
public:
    void GENS_State_ITEM_ADDR(const QString &text) { add(m_gens, text); }
    void MAINS_State_ITEM_ADDR(const QString &text) { add(m_mains, text); }
    void WARN_ITEM_ADDR(const QString &text) { add(m_warn, text); }
    void SHUTDoWN_ITEM_ADDR(const QString &text) { add(m_shutdown, text); }

    void removeGensState(const QString &text) { m_gens.removeAll(text); }

    // Adds text when byte has bitValue set (true), else removes it (false).
    bool WARN_DISPLAY(uint8_t byte, uint8_t bitValue, const QString &text);
    bool SHUTDOWN_DISPLAY(uint8_t byte, uint8_t bitValue, const QString &text);

    const QStringList &gensState() const { return m_gens; }
    const QStringList &mainsState() const { return m_mains; }
    const QStringList &warnings() const { return m_warn; }
    const QStringList &shutdowns() const { return m_shutdown; }

private:
    static void add(QStringList &list, const QString &text);

    QStringList m_gens;
    QStringList m_mains; // no status bit of this module feeds it
    QStringList m_warn;
    QStringList m_shutdown;
};

} // namespace trv::monitor

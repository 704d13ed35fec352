/*
 * Runs a module's clock from six raw fields, set from host time at construction and advanced one
 * second per tick, with carries into minute, hour and date.
 */
#include "module_clock.h"

namespace trv::sim {

ModuleClock::ModuleClock(const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // The year is kept as an offset from 2000, bounded to 0..65535, so a host year before 2000
    // reads as 0.
    m_fields = {uint16_t(qBound(0, d.year() - 2000, 65535)),
                uint16_t(d.month()),
                uint16_t(d.day()),
                uint16_t(t.hour()),
                uint16_t(t.minute()),
                uint16_t(t.second())};
}

QDate ModuleClock::date() const
{
    return QDate(2000 + m_fields[Year], m_fields[Month], m_fields[Day]);
}

void ModuleClock::tick()
{
    // A field written out of range still carries: a second written as 75 becomes 76, which is 60
    // or more, so it resets to 0 and the minute moves on.
    if (++m_fields[Second] < 60)
        return;
    m_fields[Second] = 0;
    if (++m_fields[Minute] < 60)
        return;
    m_fields[Minute] = 0;
    if (++m_fields[Hour] < 24)
        return;
    m_fields[Hour] = 0;
    const QDate today = date();
    // While the fields are no date, the hour wraps to 0 but the date stays as written.
    if (!today.isValid())
        return;
    const QDate next = today.addDays(1);
    m_fields[Year] = uint16_t(next.year() - 2000);
    m_fields[Month] = uint16_t(next.month());
    m_fields[Day] = uint16_t(next.day());
}

uint16_t ModuleClock::weekday() const
{
    const QDate today = date();
    // Qt numbers Monday 1 to Sunday 7, and % 7 turns Sunday into 0.
    return today.isValid() ? uint16_t(today.dayOfWeek() % 7) : 0;
}

} // namespace trv::sim

#pragma once

#include <QDateTime>

#include <array>
#include <cstdint>

namespace trv::sim {

// The module's real-time clock. It keeps the six fields as written (year-2000,
// month, day, hour, minute, second), since the tool sets them one register at a
// time and a half-written date may be no date at all; it still ticks.
class ModuleClock {
public:
    enum Field { Year, Month, Day, Hour, Minute, Second, FieldCount };

    explicit ModuleClock(const QDateTime &now = QDateTime::currentDateTime());

    void setField(int field, uint16_t value) { m_fields[size_t(field)] = value; }
    // One second later; the date moves on only while it is a real date.
    void tick();

    uint16_t field(int field) const { return m_fields[size_t(field)]; }
    // 0 = Sunday .. 6 = Saturday; 0 while the fields are not a date.
    uint16_t weekday() const;

private:
    QDate date() const;

    std::array<uint16_t, FieldCount> m_fields{};
};

} // namespace trv::sim

#include "alarms.h"

namespace trv::sim {

const Alarm Alarms[24] = {
    {8, "emergency-stop", true},   {9, "over-speed", true},          {10, "under-speed", true},
    {11, "lost-speed", true},      {12, "over-freq", true},          {13, "under-freq", true},
    {14, "over-volt", true},       {15, "under-volt", true},         {16, "over-current", true},
    {17, "fail-to-start", true},   {18, "high-temp", true},          {19, "low-pressure", true},
    {20, "no-freq", true},         {21, "input-shutdown", true},     {46, "low-oil-level", true},
    {24, "high-temp-warn", false}, {25, "low-pressure-warn", false}, {27, "fail-to-stop", false},
    {28, "fuel-low", false},       {29, "fail-to-charge", false},    {30, "under-battery", false},
    {31, "over-battery", false},   {32, "input-warn", false},        {36, "gsm-error", false},
};

std::optional<Alarm> findAlarm(const QString &nameOrBit)
{
    bool isNumber = false;
    const int number = nameOrBit.toInt(&isNumber);
    for (const Alarm &alarm : Alarms) {
        if (isNumber ? alarm.bit == number : nameOrBit == QLatin1String(alarm.name))
            return alarm;
    }
    return std::nullopt;
}

} // namespace trv::sim

#pragma once

// Where the module puts what the live pages show: registers of the measurement
// block (read from register 0) and bits of the status bit block (read from bit 0).
namespace trv::monitor::reg {

constexpr int GensVoltLN = 7;  // 7, 8, 9: phases 1..3, 1 V
constexpr int GensVoltLL = 10; // 10, 11, 12
constexpr int GensFreq = 13;   // 0.1 Hz
constexpr int Speed = 23;      // r/min
constexpr int Battery = 24;    // 0.1 V
constexpr int Charger = 25;    // D+, 0.1 V
constexpr int ClockYear = 26;  // years after 2000
constexpr int ClockMonth = 27;
constexpr int ClockDay = 28;
constexpr int ClockHour = 30;
constexpr int ClockMinute = 31;
constexpr int ClockSecond = 32;
constexpr int SequenceState = 34; // low byte, 0..14
constexpr int StateTime = 35;     // s
constexpr int DelayKind = 36;     // low byte: 0 start delay, 1 stop delay, 2 sequence state
constexpr int DelayTime = 37;     // s
constexpr int RunHoursHigh = 42;  // ten-thousands part
constexpr int RunHoursLow = 43;   // units part
constexpr int RunMinutes = 44;
constexpr int RunSeconds = 45;
constexpr int StartsHigh = 46;
constexpr int StartsLow = 47;
constexpr int Version = 50; // 0.1

// Caption block (registers 52..132): low bytes of the function parameters.
constexpr int OutputFunction[4] = {104, 105, 106, 107};
constexpr int InputFunction[5] = {110, 112, 114, 52, 54};
constexpr int AcSystem = 132;

} // namespace trv::monitor::reg

namespace trv::monitor::bit {

constexpr int CommonAlarm = 0;
constexpr int GensNormal = 5;
constexpr int GensOnLoad = 7;
constexpr int AutoMode = 41;
constexpr int ManualMode = 42;
constexpr int StopMode = 43;
constexpr int EmergencyStop = 48;
constexpr int Input1 = 49;     // 49..53: digital inputs 1..5
constexpr int StartRelay = 56; // 56 start, 57 fuel, 58..61 outputs 1..4

} // namespace trv::monitor::bit

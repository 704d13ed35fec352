#pragma once

#include "link/requests.h"

#include <QByteArray>

#include <bitset>
#include <cstdint>
#include <vector>

namespace trv::sim {

// Read-space registers the module model drives (the measurement block, 0..51).
namespace reg {
constexpr int GensVoltsLN = 7;    // 7..9, phases 1..3, 1 V
constexpr int GensVoltsLL = 10;   // 10..12, 1 V
constexpr int GensFrequency = 13; // 0.1 Hz
constexpr int EngineSpeed = 23;   // r/min
constexpr int Battery = 24;       // 0.1 V
constexpr int Charger = 25;       // 0.1 V
constexpr int Clock = 26;         // 26 year-2000, 27 month, 28 day, 29 weekday, 30..32 h m s
constexpr int SequenceState = 34;
constexpr int StateTime = 35;
constexpr int DelayKind = 36;
constexpr int DelayTime = 37;
constexpr int RunTime = 42; // 42 hours/10000, 43 hours%10000, 44 minutes, 45 seconds
constexpr int Starts = 46;  // 46 starts/10000, 47 starts%10000
constexpr int Version = 50;
constexpr int MeasurementLast = 51;
// Configuration parameter n reads back at 52 + n.
constexpr int ConfigMirror = requests::ConfigReadOffset;
constexpr int CalibrationCoefficients = 136; // 136..152 = parameters 84..100
} // namespace reg

// Configuration parameters the model reads from its own mirror.
namespace param {
constexpr int Poles = 21;
constexpr int RatedSpeed = 33;
constexpr int PowerOnMode = 70;
constexpr int ModuleAddress = 71;
} // namespace param

namespace bit {
constexpr int CommonAlarm = 0;
constexpr int GensNormal = 5;
constexpr int GensOnLoad = 7;
constexpr int ModeAuto = 41;
constexpr int ModeManual = 42;
constexpr int ModeStop = 43;
constexpr int StartRelay = 56;
constexpr int FuelRelay = 57;
} // namespace bit

constexpr int RegisterCount = 65536;
constexpr int StatusBitCount = 80;

// Whether a read of count registers from start stays on the module's register map: the
// measurement block with the configuration read-back (0..233) or the 60 Hz set (500..520).
bool isMappedForRead(int start, int count);

// Where a function-6 write lands.
enum class WriteTarget { Config, SixtyHz, RunTime, Starts, Clock, None };
WriteTarget writeTargetOf(int reg);

// The module's 16-bit read space and its status bits. Values set from the control
// channel are held: the model's own updates skip them until they are released, so a
// test can pin a reading while the generator runs.
class ModuleRegisters {
public:
    // Factory configuration and calibration, the module address and the version register.
    ModuleRegisters(uint8_t address, uint16_t version);

    uint16_t value(int reg) const { return m_values[size_t(reg)]; }
    int16_t signedValue(int reg) const { return int16_t(m_values[size_t(reg)]); }
    bool bit(int n) const { return m_bits.test(size_t(n)); }
    uint16_t config(int parameter) const { return value(reg::ConfigMirror + parameter); }
    // Calibration coefficient 0..16 as the module holds it (signed).
    int coefficient(int index) const { return signedValue(reg::CalibrationCoefficients + index); }

    // Control channel: set and hold.
    void set(int reg, uint16_t value);
    void setBit(int n, bool on);
    void release(int reg);
    void releaseBit(int n);
    void releaseAll();

    // Model: skipped while held.
    void drive(int reg, uint16_t value);
    void driveBit(int n, bool on);

    // A configuration write (0..181 or the 60 Hz set): stores into the mirror.
    void storeConfig(int writeReg, uint16_t value);

    // Reply data, high byte first; bits LSB first in each byte.
    QByteArray registerData(int start, int count) const;
    QByteArray bitData(int start, int count) const;

private:
    std::vector<uint16_t> m_values;
    std::vector<bool> m_held;
    std::bitset<StatusBitCount> m_bits;
    std::bitset<StatusBitCount> m_heldBits;
};

} // namespace trv::sim

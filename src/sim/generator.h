#pragma once

#include <cstdint>

namespace trv::sim {

class ModuleRegisters;

enum class Mode { Stop, Manual, Auto };

// Remote command indexes carried by function 5 (the button index of the tool).
enum class RemoteCommand { Start = 0, Stop = 1, Test = 2, Auto = 3, Manual = 4 };
constexpr int RemoteCommandCount = 5;

// Generator sequence state codes of register 34.
namespace seq {
constexpr uint8_t StandBy = 0;
constexpr uint8_t Preheat = 1;
constexpr uint8_t FuelOutput = 2;
constexpr uint8_t Cranking = 3;
constexpr uint8_t CrankRest = 4;
constexpr uint8_t SafeTime = 5;
constexpr uint8_t StartIdle = 6;
constexpr uint8_t WarmUp = 7;
constexpr uint8_t WaitingLoad = 8;
constexpr uint8_t NormalRunning = 9;
constexpr uint8_t Cooling = 10;
constexpr uint8_t StopIdle = 11;
constexpr uint8_t EtsHold = 12;
constexpr uint8_t WaitStop = 13;
constexpr uint8_t FailedToStop = 14;
constexpr int StateCount = 15;
} // namespace seq

// The generator set behind the module: operating mode, the start and stop
// sequences with their timers, engine speed, voltages, frequency, battery, run
// time and starts. It advances one simulated second per step() and writes what
// the module reports into the registers and status bits.
class Generator {
public:
    explicit Generator(ModuleRegisters &registers);

    void command(RemoteCommand command);
    void step();
    // Status bits changed from outside: a shutdown alarm stops the engine at once.
    void alarmsChanged();

    // Preset writes: run time parts 0..3 (hours/10000, hours%10000, minutes,
    // seconds) and starts parts 0..1 (starts/10000, starts%10000).
    void setRunTimePart(int part, uint16_t value);
    void setStartsPart(int part, uint16_t value);

    Mode mode() const { return m_mode; }
    uint8_t state() const { return m_state; }
    // Writes everything the model drives into the registers and bits.
    void publish();

private:
    void enter(uint8_t state);
    void stopEngine();
    void applyShutdown();
    bool shutdownActive() const;
    int ratedSpeed() const;

    ModuleRegisters &m_registers;
    Mode m_mode = Mode::Stop;
    uint8_t m_state = seq::StandBy;
    int m_remaining = 0; // seconds left in a timed state
    int m_speed = 0;     // r/min
    int64_t m_runSeconds = 0;
    int64_t m_starts = 0;
};

} // namespace trv::sim

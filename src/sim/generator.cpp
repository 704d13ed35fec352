#include "generator.h"

#include "alarms.h"
#include "module_registers.h"

#include <algorithm>
#include <array>

namespace trv::sim {
namespace {

struct SequenceStep {
    int seconds;      // 0: the state lasts until a command or an alarm ends it
    int speedPercent; // engine speed aimed at, percent of the rated speed
    uint8_t next;     // state after the timer runs out
    bool fuel;        // fuel relay on
    bool crank;       // start relay on
    bool running;     // the engine runs on its own: run time counts
};

// Short timers so a demo or a test sees the whole walk in seconds; indexed by state code.
constexpr std::array<SequenceStep, seq::StateCount> Sequence{{
    /* StandBy       */ {0, 0, seq::StandBy, false, false, false},
    /* Preheat       */ {2, 0, seq::FuelOutput, false, false, false},
    /* FuelOutput    */ {1, 0, seq::Cranking, true, false, false},
    /* Cranking      */ {2, 20, seq::SafeTime, true, true, false},
    /* CrankRest     */ {3, 0, seq::Cranking, false, false, false},
    /* SafeTime      */ {3, 60, seq::StartIdle, true, false, true},
    /* StartIdle     */ {2, 60, seq::WarmUp, true, false, true},
    /* WarmUp        */ {3, 100, seq::WaitingLoad, true, false, true},
    /* WaitingLoad   */ {1, 100, seq::NormalRunning, true, false, true},
    /* NormalRunning */ {0, 100, seq::NormalRunning, true, false, true},
    /* Cooling       */ {3, 100, seq::StopIdle, true, false, true},
    /* StopIdle      */ {2, 60, seq::EtsHold, true, false, true},
    /* EtsHold       */ {2, 0, seq::WaitStop, false, false, false},
    /* WaitStop      */ {2, 0, seq::StandBy, false, false, false},
    /* FailedToStop  */ {0, 0, seq::FailedToStop, false, false, false},
}};

// Engine speed changes by at most this share of the rated speed per second.
constexpr int RampPercentPerSecond = 40;
// Phase-to-neutral voltages at rated speed, a little unbalanced as real ones are.
constexpr int PhaseVolts[3] = {230, 231, 229};
constexpr double Sqrt3 = 1.7320508;
// Battery and charger (D+) in 0.1 V: at rest on the charger, during cranking, running.
constexpr int BatteryAtRest = 246, BatteryCranking = 212, BatteryRunning = 272;
constexpr int ChargerAtRest = 241, ChargerRunning = 275;
// Calibration coefficients (index) scaling each reading; 1000 = 1.000.
constexpr int PhaseCoefficient = 3; // 3..5
constexpr int BatteryCoefficient = 12;
constexpr int ChargerCoefficient = 13;

uint16_t clamp16(int64_t v)
{
    return uint16_t(std::clamp<int64_t>(v, 0, 65535));
}

} // namespace

Generator::Generator(ModuleRegisters &registers) : m_registers(registers)
{
    switch (m_registers.config(param::PowerOnMode)) {
    case 1:
        m_mode = Mode::Manual;
        break;
    case 2:
        m_mode = Mode::Auto;
        break;
    default:
        m_mode = Mode::Stop;
    }
}

int Generator::ratedSpeed() const
{
    const int rated = m_registers.config(param::RatedSpeed);
    return rated > 0 ? rated : 1500;
}

bool Generator::shutdownActive() const
{
    return std::any_of(std::begin(Alarms), std::end(Alarms),
                       [this](const Alarm &a) { return a.shutdown && m_registers.bit(a.bit); });
}

void Generator::enter(uint8_t state)
{
    if (m_state == seq::Cranking && state == seq::SafeTime)
        ++m_starts;
    m_state = state;
    m_remaining = Sequence[state].seconds;
}

void Generator::stopEngine()
{
    if (m_state >= seq::Preheat && m_state <= seq::CrankRest)
        enter(seq::StandBy); // not yet running on its own: just let go
    else if (m_state >= seq::SafeTime && m_state <= seq::NormalRunning)
        enter(seq::Cooling);
    else if (m_state == seq::FailedToStop)
        enter(seq::StandBy);
}

void Generator::command(RemoteCommand command)
{
    switch (command) {
    case RemoteCommand::Start:
        // Only a set in manual mode starts by hand; a shutdown must be cleared first.
        if (m_mode == Mode::Manual && m_state == seq::StandBy && !shutdownActive())
            enter(seq::Preheat);
        break;
    case RemoteCommand::Stop:
        m_mode = Mode::Stop;
        stopEngine();
        break;
    case RemoteCommand::Auto:
        m_mode = Mode::Auto;
        break;
    case RemoteCommand::Manual:
        m_mode = Mode::Manual;
        break;
    case RemoteCommand::Test:
        break; // the tool never shows the test button; nothing to do
    }
    publish();
}

void Generator::applyShutdown()
{
    if (!shutdownActive())
        return;
    if (m_state >= seq::Preheat && m_state <= seq::CrankRest)
        enter(seq::StandBy);
    else if (m_state >= seq::SafeTime && m_state <= seq::StopIdle)
        enter(seq::EtsHold); // no cooling after a shutdown
}

void Generator::alarmsChanged()
{
    applyShutdown();
    publish();
}

void Generator::step()
{
    applyShutdown();
    const SequenceStep &now = Sequence[m_state];
    if (now.running)
        ++m_runSeconds;
    if (now.seconds > 0 && --m_remaining <= 0)
        enter(now.next);

    const int rated = ratedSpeed();
    const int target = rated * Sequence[m_state].speedPercent / 100;
    const int ramp = std::max(1, rated * RampPercentPerSecond / 100);
    m_speed += std::clamp(target - m_speed, -ramp, ramp);
    publish();
}

void Generator::setRunTimePart(int part, uint16_t value)
{
    const int64_t hours = m_runSeconds / 3600;
    int64_t parts[4] = {hours / 10000, hours % 10000, m_runSeconds / 60 % 60, m_runSeconds % 60};
    parts[part] = value;
    m_runSeconds = ((parts[0] * 10000 + parts[1]) * 60 + parts[2]) * 60 + parts[3];
    publish();
}

void Generator::setStartsPart(int part, uint16_t value)
{
    int64_t parts[2] = {m_starts / 10000, m_starts % 10000};
    parts[part] = value;
    m_starts = parts[0] * 10000 + parts[1];
    publish();
}

void Generator::publish()
{
    ModuleRegisters &r = m_registers;
    const SequenceStep &step = Sequence[m_state];
    // reading = raw x coefficient / 1000, to the nearest unit: the coefficient the tool
    // computes for a target then brings the reading onto the target, not one below it.
    const auto scaled = [&r](int raw, int coefficient) {
        const int64_t product = int64_t(raw) * r.coefficient(coefficient);
        return clamp16(product > 0 ? (product + 500) / 1000 : 0);
    };

    const int rated = ratedSpeed();
    for (int phase = 0; phase < 3; ++phase) {
        const uint16_t ln = scaled(PhaseVolts[phase] * m_speed / rated, PhaseCoefficient + phase);
        r.drive(reg::GensVoltsLN + phase, ln);
        r.drive(reg::GensVoltsLL + phase, clamp16(int64_t(ln * Sqrt3 + 0.5)));
    }
    const int poles = r.config(param::Poles) > 0 ? r.config(param::Poles) : 4;
    r.drive(reg::GensFrequency, clamp16(int64_t(m_speed) * poles / 12)); // 0.1 Hz
    r.drive(reg::EngineSpeed, clamp16(m_speed));
    const int battery = step.crank     ? BatteryCranking
                        : step.running ? BatteryRunning
                                       : BatteryAtRest;
    r.drive(reg::Battery, scaled(battery, BatteryCoefficient));
    r.drive(reg::Charger,
            scaled(step.running ? ChargerRunning : ChargerAtRest, ChargerCoefficient));

    r.drive(reg::SequenceState, m_state);
    r.drive(reg::StateTime, clamp16(step.seconds > 0 ? m_remaining : 0));
    r.drive(reg::DelayKind, 2); // no start or stop delay without mains: the sequence state
    r.drive(reg::DelayTime, 0);

    const int64_t hours = m_runSeconds / 3600;
    r.drive(reg::RunTime, clamp16(hours / 10000));
    r.drive(reg::RunTime + 1, uint16_t(hours % 10000));
    r.drive(reg::RunTime + 2, uint16_t(m_runSeconds / 60 % 60));
    r.drive(reg::RunTime + 3, uint16_t(m_runSeconds % 60));
    r.drive(reg::Starts, clamp16(m_starts / 10000));
    r.drive(reg::Starts + 1, uint16_t(m_starts % 10000));

    r.driveBit(bit::ModeAuto, m_mode == Mode::Auto);
    r.driveBit(bit::ModeManual, m_mode == Mode::Manual);
    r.driveBit(bit::ModeStop, m_mode == Mode::Stop);
    r.driveBit(bit::GensNormal, step.running && m_speed * 100 >= rated * 95);
    r.driveBit(bit::GensOnLoad, m_state == seq::NormalRunning);
    r.driveBit(bit::StartRelay, step.crank);
    r.driveBit(bit::FuelRelay, step.fuel);
    r.driveBit(bit::CommonAlarm, std::any_of(std::begin(Alarms), std::end(Alarms),
                                             [&r](const Alarm &a) { return r.bit(a.bit); }));
}

} // namespace trv::sim

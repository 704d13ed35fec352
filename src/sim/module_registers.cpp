/*
 * Holds a module's register and status-bit images and decides where requests may read and write.
 * The images start from the factory configuration, gain coefficients of 1000, the module's address
 * and the version. Values reach an image in two ways: set() and setBit() hold a value, so drive()
 * and driveBit() from the model leave it alone until it is released. storeConfig() writes a
 * parameter where it reads back. registerData() and bitData() encode the images for replies.
 */
#include "module_registers.h"

#include "link/requests.h"

#include <utility>

namespace trv::sim {
namespace {

// Factory settings of the configuration, as a module leaves the factory. Parameters
// not listed are 0 (reserved words, flags, empty texts).
// clang-format off
constexpr std::pair<int, uint16_t> FactoryConfig[] = {
    {0, 11},     {1, 20},     {2, 3},      {3, 20},     {6, 1},      {7, 1},      {8, 3},
    {10, 8},     {11, 10},    {12, 10},    {14, 10},    {15, 10},    {17, 20},    {19, 50},
    {20, 118},   {21, 4},     {22, 100},   {23, 264},   {24, 88},    {25, 1000},  {26, 4200},
    {27, 450},   {28, 680},   {32, 50},    {33, 1500},  {39, 60},    {40, 330},   {41, 80},
    {42, 45},    {43, 35},    {44, 1100},  {45, 20},    {46, 1},     {47, 100},   {48, 1},
    {49, 1950},  {52, 15},    {53, 2},     {54, 3},     {55, 5},     {58, 1},     {59, 20},
    {60, 2},     {61, 20},    {62, 10},    {63, 20},    {65, 1},     {72, 1},     {74, 2},
    {75, 360},   {76, 140},   {77, 200},   {81, 900},   {82, 10},    {83, 150},   {99, 21},
    // 60 Hz set
    {500, 1100}, {501, 20},   {502, 1},    {503, 100},  {504, 1},    {505, 1950}, {506, 0},
    {507, 0},    {508, 1500}, {509, 45},   {510, 35},   {511, 900},  {512, 10},   {513, 150},
    {514, 360},  {515, 264},  {516, 88},   {517, 1000}, {518, 4200}, {519, 450},  {520, 680},
};
// clang-format on

// Gain coefficients are thousandths (1000 = 1.000); offsets 9, 10, 11 and 16 start at 0.
constexpr int GainCoefficients[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13};

} // namespace

bool isMappedForRead(int start, int count)
{
    using namespace trv::requests;
    // last is inclusive: start 10 with count 5 gives last 14. Both ends must lie in one range, so
    // a read that straddles the gap between ranges is refused.
    const int last = start + count - 1;
    const auto within = [&](int first, int end) { return start >= first && last <= end; };
    return within(0, reg::ConfigMirror + MainParameterLast) || within(SixtyHzFirst, SixtyHzLast);
}

WriteTarget writeTargetOf(int reg)
{
    using namespace trv::requests;
    // Each register belongs to at most one block, tried in this order; anything outside them all
    // cannot be written.
    if (reg >= 0 && reg <= MainParameterLast)
        return WriteTarget::Config;
    if (reg >= SixtyHzFirst && reg <= SixtyHzLast)
        return WriteTarget::SixtyHz;
    if (reg >= RunHoursRegister && reg < RunHoursRegister + 4)
        return WriteTarget::RunTime;
    if (reg >= StartsRegister && reg < StartsRegister + 2)
        return WriteTarget::Starts;
    if (reg >= ClockRegister && reg < ClockRegister + 6)
        return WriteTarget::Clock;
    return WriteTarget::None;
}

ModuleRegisters::ModuleRegisters(uint8_t address, uint16_t version)
    : m_values(RegisterCount, 0), m_held(RegisterCount, false)
{
    for (const auto &[parameter, value] : FactoryConfig)
        storeConfig(parameter, value);
    // Each coefficient goes through storeConfig(), so it lands where its write register reads
    // back.
    for (int index : GainCoefficients)
        storeConfig(requests::CalibrationWriteFirst + index, 1000);
    // Stored after the factory list, so it wins over any listed value for the same parameter.
    storeConfig(param::ModuleAddress, address);
    // The version goes straight into its read register, not through storeConfig().
    m_values[reg::Version] = version;
}

void ModuleRegisters::set(int reg, uint16_t value)
{
    m_values[size_t(reg)] = value;
    m_held[size_t(reg)] = true;
}

void ModuleRegisters::setBit(int n, bool on)
{
    m_bits.set(size_t(n), on);
    m_heldBits.set(size_t(n));
}

void ModuleRegisters::release(int reg)
{
    // The value stays as it is; the model's next drive() replaces it.
    m_held[size_t(reg)] = false;
}

void ModuleRegisters::releaseBit(int n)
{
    m_heldBits.reset(size_t(n));
}

void ModuleRegisters::releaseAll()
{
    m_held.assign(m_held.size(), false);
    m_heldBits.reset();
}

void ModuleRegisters::drive(int reg, uint16_t value)
{
    // A held register keeps the outside value, whatever the model computes.
    if (!m_held[size_t(reg)])
        m_values[size_t(reg)] = value;
}

void ModuleRegisters::driveBit(int n, bool on)
{
    if (!m_heldBits.test(size_t(n)))
        m_bits.set(size_t(n), on);
}

void ModuleRegisters::storeConfig(int writeReg, uint16_t value)
{
    // Written at n, read back at 52 + n; the 60 Hz set reads back where it was written.
    const int at =
        writeReg <= requests::MainParameterLast ? reg::ConfigMirror + writeReg : writeReg;
    m_values[size_t(at)] = value;
}

QByteArray ModuleRegisters::registerData(int start, int count) const
{
    QByteArray data;
    data.reserve(2 * count);
    // Indexes are not checked here; callers keep start..start+count-1 inside the image. Each
    // register is sent high byte first: 0x1234 becomes 12 34.
    for (int r = start; r < start + count; ++r) {
        data.append(char(m_values[size_t(r)] >> 8));
        data.append(char(m_values[size_t(r)] & 0xFF));
    }
    return data;
}

QByteArray ModuleRegisters::bitData(int start, int count) const
{
    // Bit start+i goes to byte i/8, bit i%8, lowest bit first. Count 10 gives 2 bytes, bit 9 lands
    // in byte 1 bit 1, and the unused high bits stay 0.
    QByteArray data((count + 7) / 8, '\0');
    for (int i = 0; i < count; ++i) {
        if (m_bits.test(size_t(start + i)))
            data[i / 8] = char(uint8_t(data[i / 8]) | (1 << (i % 8)));
    }
    return data;
}

} // namespace trv::sim

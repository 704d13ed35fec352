#include "virtual_module.h"

#include "link/requests.h"

namespace trv::sim {
namespace {

// Logs nobody collects must not grow without end in a long demo; the oldest go first.
constexpr int LogLimit = 65536;

template <typename T> void appendCapped(QList<T> &log, const T &entry)
{
    if (log.size() >= LogLimit)
        log.removeFirst();
    log.append(entry);
}

} // namespace

VirtualModule::VirtualModule(uint8_t address, uint16_t version)
    : m_startAddress(address), m_registers(address, version), m_generator(m_registers)
{
    m_generator.publish();
    publishClock();
}

uint8_t VirtualModule::address() const
{
    // Parameter 71 is the module's own address; a value it cannot take is not adopted.
    const int configured = m_registers.config(param::ModuleAddress);
    return configured >= 1 && configured <= 254 ? uint8_t(configured) : m_startAddress;
}

void VirtualModule::tick()
{
    m_clock.tick();
    publishClock();
}

void VirtualModule::publishClock()
{
    for (int f = ModuleClock::Year; f <= ModuleClock::Day; ++f)
        m_registers.drive(reg::Clock + f, m_clock.field(f));
    m_registers.drive(reg::Clock + 3, m_clock.weekday());
    for (int f = ModuleClock::Hour; f <= ModuleClock::Second; ++f)
        m_registers.drive(reg::Clock + 1 + f, m_clock.field(f));
}

void VirtualModule::refresh()
{
    m_generator.publish();
    publishClock();
}

QList<QPair<int, uint16_t>> VirtualModule::takeWrites()
{
    return std::exchange(m_writes, {});
}

QList<int> VirtualModule::takeCommands()
{
    return std::exchange(m_commands, {});
}

std::optional<QByteArray> VirtualModule::answer(const QByteArray &frame, const Request &request)
{
    const QByteArray out = reply(frame, request);
    if (out.isEmpty())
        return std::nullopt;
    return m_fault.apply(out);
}

QByteArray VirtualModule::reply(const QByteArray &frame, const Request &request)
{
    using namespace trv::requests;
    const int start = request.start;
    const int count = request.value;
    // A request the module cannot serve is refused with an exception reply, as Modbus
    // devices do, so the tool can tell a refusal from a lost reply.
    const auto refuse = [&](uint8_t code) {
        return exceptionReply(request.addr, request.func, code);
    };
    switch (request.func) {
    case FuncReadRegisters:
        if (count < 1 || count > MaxRegistersPerRead)
            return refuse(exception::IllegalDataValue);
        if (!isMappedForRead(start, count))
            return refuse(exception::IllegalDataAddress);
        return dataReply(request.addr, request.func, m_registers.registerData(start, count));
    case FuncReadBits:
        if (count < 1 || count > MaxBitsPerRead)
            return refuse(exception::IllegalDataValue);
        if (start + count > StatusBitCount)
            return refuse(exception::IllegalDataAddress);
        return dataReply(request.addr, request.func, m_registers.bitData(start, count));
    case FuncRemoteCommand:
        if (start >= RemoteCommandCount)
            return refuse(exception::IllegalDataAddress);
        if (request.value != RemoteCommandValue)
            return refuse(exception::IllegalDataValue);
        appendCapped(m_commands, start);
        m_generator.command(RemoteCommand(start));
        return frame;
    case FuncWriteRegister:
        return applyWrite(start, request.value) ? frame
                                                : refuse(exception::IllegalDataAddress);
    default:
        return refuse(exception::IllegalFunction);
    }
}

bool VirtualModule::applyWrite(int reg, uint16_t value)
{
    using namespace trv::requests;
    const WriteTarget target = writeTargetOf(reg);
    if (target != WriteTarget::None && m_stuck.contains(reg)) {
        // Echoed like any write, but the old value stays.
        appendCapped(m_writes, qMakePair(reg, value));
        return true;
    }
    switch (target) {
    case WriteTarget::Config:
    case WriteTarget::SixtyHz:
        m_registers.storeConfig(reg, value);
        m_generator.publish(); // gains and rated speed show at once
        break;
    case WriteTarget::RunTime:
        for (int r = reg::RunTime; r < reg::RunTime + 4; ++r)
            m_registers.release(r);
        m_generator.setRunTimePart(reg - RunHoursRegister, value);
        break;
    case WriteTarget::Starts:
        m_registers.release(reg::Starts);
        m_registers.release(reg::Starts + 1);
        m_generator.setStartsPart(reg - StartsRegister, value);
        break;
    case WriteTarget::Clock:
        m_clock.setField(reg - ClockRegister, value);
        for (int r = reg::Clock; r <= reg::Clock + 6; ++r)
            m_registers.release(r);
        publishClock();
        break;
    case WriteTarget::None:
        return false;
    }
    appendCapped(m_writes, qMakePair(reg, value));
    return true;
}

} // namespace trv::sim

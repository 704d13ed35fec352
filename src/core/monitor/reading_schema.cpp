#include "reading_schema.h"

#include "files/time_stamp.h"
#include "link/request_frame.h"
#include "link/requests.h"
#include "measurement_display.h"
#include "monitor_registers.h"
#include "number_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace trv::monitor {

namespace {

using K = ReadingKind;
constexpr auto M = ReadingSource::Measurement;
constexpr auto S = ReadingSource::Status;

constexpr ReadingDef Schema[] = {
    {"generator_voltage_l1_n", "V", K::Number, M, "generator voltage, phase 1 to neutral"},
    {"generator_voltage_l2_n", "V", K::Number, M, "generator voltage, phase 2 to neutral"},
    {"generator_voltage_l3_n", "V", K::Number, M, "generator voltage, phase 3 to neutral"},
    {"generator_voltage_l1_l2", "V", K::Number, M, "generator voltage, phase 1 to phase 2"},
    {"generator_voltage_l2_l3", "V", K::Number, M, "generator voltage, phase 2 to phase 3"},
    {"generator_voltage_l3_l1", "V", K::Number, M, "generator voltage, phase 3 to phase 1"},
    {"generator_frequency", "Hz", K::Number, M, "generator frequency"},
    {"engine_speed", "r/min", K::Number, M, "engine speed"},
    {"battery_voltage", "V", K::Number, M, "battery voltage"},
    {"charger_voltage", "V", K::Number, M, "charger (D+) voltage"},
    {"run_time", "s", K::Number, M, "generator run time; the text is hours:minutes:seconds"},
    {"run_hours", "h", K::Number, M, "whole hours of the run time"},
    {"starts", "", K::Number, M, "number of starts"},
    {"module_date", "", K::Text, M, "module date, YYYY-MM-DD"},
    {"module_time", "", K::Text, M, "module time, HH:MM:SS"},
    {"version", "", K::Number, M, "module software version"},
    {"module_state", "", K::Text, M,
     "module state (start_delay, stop_delay, standby, preheat, fuel_output, cranking, "
     "crank_rest, safe_time, start_idle, warm_up, waiting_load, running, cooling, stop_idle, "
     "ets_hold, wait_stop, failed_to_stop; empty for a code the module does not define)"},
    {"module_state_delay", "s", K::Number, M, "time of the module state; null when it has none"},
    {"mode", "", K::Text, S, "operating mode: auto, manual, stop, or empty when no mode bit is set"},
    {"mode_auto", "", K::Flag, S, "Auto lamp"},
    {"mode_manual", "", K::Flag, S, "Manual lamp"},
    {"mode_stop", "", K::Flag, S, "Stop lamp"},
    {"common_alarm", "", K::Flag, S, "common alarm"},
    {"generator_normal", "", K::Flag, S, "generator normal lamp"},
    {"generator_on_load", "", K::Flag, S, "generator on load lamp"},
    {"emergency_stop_open", "", K::Flag, S, "emergency-stop input open (pressed)"},
    {"input_1", "", K::Flag, S, "digital input 1 closed"},
    {"input_2", "", K::Flag, S, "digital input 2 closed"},
    {"input_3", "", K::Flag, S, "digital input 3 closed"},
    {"input_4", "", K::Flag, S, "digital input 4 closed"},
    {"input_5", "", K::Flag, S, "digital input 5 closed"},
    {"start_relay", "", K::Flag, S, "start relay output active"},
    {"fuel_relay", "", K::Flag, S, "fuel relay output active"},
    {"output_1", "", K::Flag, S, "relay output 1 active"},
    {"output_2", "", K::Flag, S, "relay output 2 active"},
    {"output_3", "", K::Flag, S, "relay output 3 active"},
    {"output_4", "", K::Flag, S, "relay output 4 active"},
    {"shutdown_emergency_stop", "", K::Alarm, S, "shutdown: emergency stop"},
    {"shutdown_over_speed", "", K::Alarm, S, "shutdown: over speed"},
    {"shutdown_under_speed", "", K::Alarm, S, "shutdown: under speed"},
    {"shutdown_speed_signal_lost", "", K::Alarm, S, "shutdown: speed signal lost"},
    {"shutdown_over_frequency", "", K::Alarm, S, "shutdown: generator over frequency"},
    {"shutdown_under_frequency", "", K::Alarm, S, "shutdown: generator under frequency"},
    {"shutdown_over_voltage", "", K::Alarm, S, "shutdown: generator over voltage"},
    {"shutdown_under_voltage", "", K::Alarm, S, "shutdown: generator under voltage"},
    {"shutdown_over_current", "", K::Alarm, S, "shutdown: generator over current"},
    {"shutdown_failed_to_start", "", K::Alarm, S, "shutdown: failed to start"},
    {"shutdown_high_temperature", "", K::Alarm, S, "shutdown: high coolant temperature"},
    {"shutdown_low_oil_pressure", "", K::Alarm, S, "shutdown: low oil pressure"},
    {"shutdown_no_frequency", "", K::Alarm, S, "shutdown: no generator frequency"},
    {"shutdown_input", "", K::Alarm, S, "shutdown: from a digital input"},
    {"warning_high_temperature", "", K::Alarm, S, "warning: high coolant temperature"},
    {"warning_low_oil_pressure", "", K::Alarm, S, "warning: low oil pressure"},
    {"warning_failed_to_stop", "", K::Alarm, S, "warning: failed to stop"},
    {"warning_low_fuel_level", "", K::Alarm, S, "warning: low fuel level"},
    {"warning_charge_failure", "", K::Alarm, S, "warning: charger failure"},
    {"warning_battery_under_voltage", "", K::Alarm, S, "warning: battery under voltage"},
    {"warning_battery_over_voltage", "", K::Alarm, S, "warning: battery over voltage"},
    {"warning_input", "", K::Alarm, S, "warning: from a digital input"},
    {"warning_gsm_error", "", K::Alarm, S, "warning: GSM communication failure"},
    {"shutdown_low_oil_level", "", K::Alarm, S, "shutdown: low oil level"},
};

// Entity names: short, in the reader's language, as a dashboard shows them beside the
// device's name ("TRV572 north" / "Module state").
constexpr std::pair<const char *, BiText> Names[] = {
    {"generator_voltage_l1_n", {"Voltage L1-N", "电压 L1-N"}},
    {"generator_voltage_l2_n", {"Voltage L2-N", "电压 L2-N"}},
    {"generator_voltage_l3_n", {"Voltage L3-N", "电压 L3-N"}},
    {"generator_voltage_l1_l2", {"Voltage L1-L2", "电压 L1-L2"}},
    {"generator_voltage_l2_l3", {"Voltage L2-L3", "电压 L2-L3"}},
    {"generator_voltage_l3_l1", {"Voltage L3-L1", "电压 L3-L1"}},
    {"generator_frequency", {"Frequency", "频率"}},
    {"engine_speed", {"Engine speed", "转速"}},
    {"battery_voltage", {"Battery voltage", "电池电压"}},
    {"charger_voltage", {"Charger voltage", "充电电压"}},
    {"run_time", {"Run time", "运行时间"}},
    {"run_hours", {"Run hours", "运行小时"}},
    {"starts", {"Starts", "开机次数"}},
    {"module_date", {"Module date", "模块日期"}},
    {"module_time", {"Module time", "模块时间"}},
    {"version", {"Software version", "软件版本"}},
    {"module_state", {"Module state", "模块状态"}},
    {"module_state_delay", {"State time", "状态时间"}},
    {"mode", {"Mode", "工作模式"}},
    {"mode_auto", {"Auto", "自动"}},
    {"mode_manual", {"Manual", "手动"}},
    {"mode_stop", {"Stop", "停机"}},
    {"common_alarm", {"Common alarm", "公共报警"}},
    {"generator_normal", {"Generator normal", "发电正常"}},
    {"generator_on_load", {"Generator on load", "发电带载"}},
    {"emergency_stop_open", {"Emergency stop", "紧急停机"}},
    {"input_1", {"Input 1", "输入口 1"}},
    {"input_2", {"Input 2", "输入口 2"}},
    {"input_3", {"Input 3", "输入口 3"}},
    {"input_4", {"Input 4", "输入口 4"}},
    {"input_5", {"Input 5", "输入口 5"}},
    {"start_relay", {"Start relay", "起动继电器"}},
    {"fuel_relay", {"Fuel relay", "燃油继电器"}},
    {"output_1", {"Output 1", "输出口 1"}},
    {"output_2", {"Output 2", "输出口 2"}},
    {"output_3", {"Output 3", "输出口 3"}},
    {"output_4", {"Output 4", "输出口 4"}},
    {"shutdown_emergency_stop", {"Shutdown emergency stop", "紧急停机"}},
    {"shutdown_over_speed", {"Shutdown over speed", "超速停机"}},
    {"shutdown_under_speed", {"Shutdown under speed", "欠速停机"}},
    {"shutdown_speed_signal_lost", {"Shutdown speed signal lost", "速度信号丢失停机"}},
    {"shutdown_over_frequency", {"Shutdown over frequency", "过频停机"}},
    {"shutdown_under_frequency", {"Shutdown under frequency", "欠频停机"}},
    {"shutdown_over_voltage", {"Shutdown over voltage", "过压停机"}},
    {"shutdown_under_voltage", {"Shutdown under voltage", "欠压停机"}},
    {"shutdown_over_current", {"Shutdown over current", "过流停机"}},
    {"shutdown_failed_to_start", {"Shutdown failed to start", "起动失败"}},
    {"shutdown_high_temperature", {"Shutdown high temperature", "水温高停机"}},
    {"shutdown_low_oil_pressure", {"Shutdown low oil pressure", "油压低停机"}},
    {"shutdown_no_frequency", {"Shutdown no frequency", "频率信号丢失"}},
    {"shutdown_input", {"Shutdown input", "输入口停机"}},
    {"warning_high_temperature", {"Warning high temperature", "水温高警告"}},
    {"warning_low_oil_pressure", {"Warning low oil pressure", "油压低警告"}},
    {"warning_failed_to_stop", {"Warning failed to stop", "停机失败警告"}},
    {"warning_low_fuel_level", {"Warning low fuel level", "油位低警告"}},
    {"warning_charge_failure", {"Warning charge failure", "充电失败警告"}},
    {"warning_battery_under_voltage", {"Warning battery under voltage", "电池电压过低警告"}},
    {"warning_battery_over_voltage", {"Warning battery over voltage", "电池电压过高警告"}},
    {"warning_input", {"Warning input", "输入口警告"}},
    {"warning_gsm_error", {"Warning GSM error", "GSM通讯失败"}},
    {"shutdown_low_oil_level", {"Shutdown low oil level", "机油油位低停机"}},
};
static_assert(std::size(Names) == std::size(Schema));

// What every line carries before the readings, in column order.
constexpr ReadingDef LineKeys[] = {
    {"time", "", K::Text, M, "when the tick ended, RFC 3339 with milliseconds"},
    {"address", "", K::Number, M,
     "the module's address (1..254): whose readings these are on a line shared by several "
     "modules"},
    {"link", "", K::Text, M, "answering, no_answer, not_open or port_lost"},
};

// Alarm keys by status bit, in the order of the alarm table.
constexpr std::pair<int, const char *> AlarmKeys[] = {
    {8, "shutdown_emergency_stop"},   {9, "shutdown_over_speed"},
    {10, "shutdown_under_speed"},     {11, "shutdown_speed_signal_lost"},
    {12, "shutdown_over_frequency"},  {13, "shutdown_under_frequency"},
    {14, "shutdown_over_voltage"},    {15, "shutdown_under_voltage"},
    {16, "shutdown_over_current"},    {17, "shutdown_failed_to_start"},
    {18, "shutdown_high_temperature"}, {19, "shutdown_low_oil_pressure"},
    {20, "shutdown_no_frequency"},    {21, "shutdown_input"},
    {24, "warning_high_temperature"}, {25, "warning_low_oil_pressure"},
    {27, "warning_failed_to_stop"},   {28, "warning_low_fuel_level"},
    {29, "warning_charge_failure"},   {30, "warning_battery_under_voltage"},
    {31, "warning_battery_over_voltage"}, {32, "warning_input"},
    {36, "warning_gsm_error"},        {46, "shutdown_low_oil_level"},
};

constexpr std::pair<int, const char *> FlagKeys[] = {
    {bit::AutoMode, "mode_auto"},
    {bit::ManualMode, "mode_manual"},
    {bit::StopMode, "mode_stop"},
    {bit::CommonAlarm, "common_alarm"},
    {bit::GensNormal, "generator_normal"},
    {bit::GensOnLoad, "generator_on_load"},
    {bit::EmergencyStop, "emergency_stop_open"},
    {bit::Input1, "input_1"},
    {bit::Input1 + 1, "input_2"},
    {bit::Input1 + 2, "input_3"},
    {bit::Input1 + 3, "input_4"},
    {bit::Input1 + 4, "input_5"},
    {bit::StartRelay, "start_relay"},
    {bit::StartRelay + 1, "fuel_relay"},
    {bit::StartRelay + 2, "output_1"},
    {bit::StartRelay + 3, "output_2"},
    {bit::StartRelay + 4, "output_3"},
    {bit::StartRelay + 5, "output_4"},
};

// The two delays, then the sequence states by their code.
constexpr const char *ModuleStateKeys[] = {
    "start_delay", "stop_delay",
    "standby",   "preheat",    "fuel_output",  "cranking", "crank_rest",
    "safe_time", "start_idle", "warm_up",      "waiting_load", "running",
    "cooling",   "stop_idle",  "ets_hold",     "wait_stop", "failed_to_stop",
};
static_assert(std::size(ModuleStateKeys) == 17);
constexpr std::span<const char *const> StateKeys{ModuleStateKeys + 2, 15};

constexpr BiText OnText{"on", "开"};
constexpr BiText OffText{"off", "关"};
constexpr BiText ModeTexts[] = {{"Auto", "自动"}, {"Manual", "手动"}, {"Stop", "停机"}};
constexpr const char *ModeKeys[] = {"auto", "manual", "stop"};

const BiText *alarmText(int bitNo) {
    for (const AlarmRow &row : alarmTable())
        if (row.bit == bitNo)
            return &row.text;
    return nullptr;
}

int index(const char *key) {
    return readingIndex(QLatin1String(key));
}

} // namespace

std::span<const ReadingDef> readingSchema() {
    return Schema;
}

std::span<const ReadingDef> lineKeys() {
    return LineKeys;
}

std::span<const char *const> moduleStateKeys() {
    return ModuleStateKeys;
}

std::span<const char *const> modeKeys() {
    return ModeKeys;
}

QStringList readingValues(QAnyStringView key) {
    QStringList out;
    if (QAnyStringView::equal(key, QLatin1String("module_state"))) {
        out << QStringLiteral("start_delay") << QStringLiteral("stop_delay");
        for (const char *state : StateKeys)
            out << QLatin1String(state);
        out << QString(); // a code the module does not define
    } else if (QAnyStringView::equal(key, QLatin1String("mode"))) {
        for (const char *mode : ModeKeys)
            out << QLatin1String(mode);
        out << QString(); // no mode bit set
    } else if (QAnyStringView::equal(key, QLatin1String("link"))) {
        out << QStringLiteral("answering") << QStringLiteral("no_answer")
            << QStringLiteral("not_open") << QStringLiteral("port_lost");
    }
    return out;
}

QStringList alarmKeysOf(AlarmList list) {
    QStringList out;
    for (const AlarmRow &row : alarmTable()) {
        if (row.list != list)
            continue;
        for (const auto &[bitNo, key] : AlarmKeys)
            if (bitNo == row.bit)
                out << QLatin1String(key);
    }
    return out;
}

QLatin1String alarmKeyOfBit(int bitNo) {
    for (const auto &[b, key] : AlarmKeys)
        if (b == bitNo)
            return QLatin1String(key);
    return {};
}

int readingIndex(QAnyStringView key) {
    // The displays and decoders look readings up by key many times a tick: a binary search
    // over the keys in order, sorted once.
    static const auto byKey = [] {
        std::array<int, std::size(Schema)> order{};
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [](int a, int b) { return std::strcmp(Schema[a].key, Schema[b].key) < 0; });
        return order;
    }();
    const auto found = std::lower_bound(byKey.begin(), byKey.end(), key, [](int i, QAnyStringView k) {
        return QAnyStringView::compare(QLatin1String(Schema[i].key), k) < 0;
    });
    return found != byKey.end() && QAnyStringView::equal(QLatin1String(Schema[*found].key), key)
               ? *found
               : -1;
}

QString readingName(QAnyStringView key, Language lang) {
    for (const auto &[k, name] : Names)
        if (QAnyStringView::equal(key, QLatin1String(k)))
            return pick(name, lang);
    return {};
}

const Reading &ReadingSnapshot::at(QAnyStringView key) const {
    static const Reading none;
    const int i = readingIndex(key);
    return i >= 0 && i < int(readings.size()) ? readings[i] : none;
}

QStringList ReadingSnapshot::alarmKeys(AlarmList list) const {
    QStringList out;
    for (const AlarmRow &row : alarmTable()) {
        if (row.list != list)
            continue;
        for (const auto &[bitNo, key] : AlarmKeys) {
            if (bitNo != row.bit)
                continue;
            const Reading &r = at(QLatin1String(key));
            if (r.current && r.value.toBool())
                out << QString::fromLatin1(key);
        }
    }
    return out;
}

ReadingDecoder::ReadingDecoder() {
    reset();
}

void ReadingDecoder::reset() {
    m_last = {};
    m_last.readings.resize(std::size(Schema));
}

void ReadingDecoder::set(int i, const QVariant &value, const QString &text) {
    Reading &r = m_last.readings[i];
    r.value = value;
    r.text = text;
    r.current = true;
}

void ReadingDecoder::decodeMeasurement(const QByteArray &reply) {
    const auto &block = requests::MeasurementBlock;
    auto r = [&](int n) { return replyRegister(reply, block.start, n); };
    auto number = [&](const char *key, qlonglong v) {
        set(index(key), v, formatInteger(v));
    };
    auto tenths = [&](const char *key, int v) {
        set(index(key), v / 10.0, formatTenths(v));
    };
    const char *ln[] = {"generator_voltage_l1_n", "generator_voltage_l2_n",
                        "generator_voltage_l3_n"};
    const char *ll[] = {"generator_voltage_l1_l2", "generator_voltage_l2_l3",
                        "generator_voltage_l3_l1"};
    for (int phase = 0; phase < 3; ++phase) {
        number(ln[phase], r(reg::GensVoltLN + phase));
        number(ll[phase], r(reg::GensVoltLL + phase));
    }
    tenths("generator_frequency", r(reg::GensFreq));
    number("engine_speed", r(reg::Speed));
    tenths("battery_voltage", r(reg::Battery));
    tenths("charger_voltage", r(reg::Charger));

    const qlonglong hours = splitValue(r(reg::RunHoursHigh), r(reg::RunHoursLow));
    set(index("run_time"), hours * 3600 + r(reg::RunMinutes) * 60 + r(reg::RunSeconds),
        runTimeText(r(reg::RunHoursHigh), r(reg::RunHoursLow), r(reg::RunMinutes),
                    r(reg::RunSeconds)));
    number("run_hours", hours);
    number("starts", splitValue(r(reg::StartsHigh), r(reg::StartsLow)));

    const QString date = moduleDateText(r(reg::ClockYear), r(reg::ClockMonth), r(reg::ClockDay));
    const QString time =
        moduleTimeText(r(reg::ClockHour), r(reg::ClockMinute), r(reg::ClockSecond));
    set(index("module_date"), date, date);
    set(index("module_time"), time, time);
    set(index("version"), r(reg::Version) / 10.0, versionText(r(reg::Version)));

    // The state line keeps its text for a kind of delay the module does not define; so
    // does the reading, which is still what the module last said.
    const int k = r(reg::DelayKind) & 0xFF;
    const int s = r(reg::SequenceState) & 0xFF;
    const auto line = stateLineText(k, s, r(reg::StateTime), r(reg::DelayTime), m_lang);
    Reading &state = m_last.readings[index("module_state")];
    Reading &delay = m_last.readings[index("module_state_delay")];
    if (!line) {
        state.current = !state.value.isNull() || !state.text.isEmpty();
        delay.current = state.current;
        return;
    }
    QString key;
    QVariant seconds;
    if (k == 0 || k == 1) {
        key = QLatin1String(k == 0 ? "start_delay" : "stop_delay");
        seconds = qlonglong(r(reg::DelayTime));
    } else if (s < int(StateKeys.size())) {
        key = QLatin1String(StateKeys[s]);
        if (stateTexts()[s].hasTime)
            seconds = qlonglong(r(reg::StateTime));
    }
    set(index("module_state"), key, *line);
    set(index("module_state_delay"), seconds,
        seconds.isNull() ? QString() : formatInteger(seconds.toLongLong()));
}

void ReadingDecoder::decodeStatus(const QByteArray &reply) {
    auto bitSet = [&](int n) { return (uint8_t(reply[3 + n / 8]) >> (n % 8)) & 1; };
    for (const auto &[bitNo, key] : FlagKeys) {
        const bool on = bitSet(bitNo);
        set(index(key), on, pick(on ? OnText : OffText, m_lang));
    }
    for (const auto &[bitNo, key] : AlarmKeys) {
        const bool on = bitSet(bitNo);
        const BiText *text = alarmText(bitNo);
        set(index(key), on, text ? pick(*text, m_lang) : QString());
    }
    const int modeBits[] = {bit::AutoMode, bit::ManualMode, bit::StopMode};
    QString mode, modeText;
    for (int i = 0; i < 3; ++i) {
        if (bitSet(modeBits[i])) {
            mode = QLatin1String(ModeKeys[i]);
            modeText = pick(ModeTexts[i], m_lang);
            break;
        }
    }
    set(index("mode"), mode, modeText);
}

ReadingSnapshot ReadingDecoder::decode(const QDateTime &time, const QString &link,
                                       const QByteArray *measurement, const QByteArray *status) {
    for (Reading &r : m_last.readings)
        r.current = false;
    m_last.time = time;
    m_last.link = link;
    if (measurement && measurement->size() >= requests::MeasurementBlock.replySize)
        decodeMeasurement(*measurement);
    if (status && status->size() >= requests::StatusBits.replySize)
        decodeStatus(*status);
    return m_last;
}

namespace {

QJsonValue jsonValue(const Reading &r) {
    if (!r.current || r.value.isNull())
        return QJsonValue::Null;
    switch (r.value.typeId()) {
    case QMetaType::Bool:
        return r.value.toBool();
    case QMetaType::Double:
        return r.value.toDouble();
    case QMetaType::LongLong:
    case QMetaType::Int:
        return r.value.toLongLong();
    default:
        return r.value.toString();
    }
}

QByteArray csvField(const Reading &r) {
    if (!r.current || r.value.isNull())
        return {};
    switch (r.value.typeId()) {
    case QMetaType::Bool:
        return r.value.toBool() ? "1" : "0";
    case QMetaType::Double:
        return QByteArray::number(r.value.toDouble(), 'g', 10);
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QByteArray::number(r.value.toLongLong());
    default: {
        QByteArray s = r.value.toString().toUtf8();
        if (s.contains(',') || s.contains('"') || s.contains('\n'))
            s = '"' + s.replace("\"", "\"\"") + '"';
        return s;
    }
    }
}

} // namespace

QByteArray snapshotJson(const ReadingSnapshot &snapshot) {
    QJsonObject o;
    o.insert(QStringLiteral("time"), rfc3339(snapshot.time));
    o.insert(QStringLiteral("address"), snapshot.address);
    o.insert(QStringLiteral("link"), snapshot.link);
    bool statusCurrent = false;
    for (int i = 0; i < int(std::size(Schema)) && i < int(snapshot.readings.size()); ++i) {
        const Reading &r = snapshot.readings[i];
        if (Schema[i].kind == K::Alarm) {
            statusCurrent = statusCurrent || r.current;
            continue;
        }
        o.insert(QLatin1String(Schema[i].key), jsonValue(r));
    }
    const std::pair<const char *, AlarmList> lists[] = {{"shutdowns", AlarmList::Shutdown},
                                                        {"warnings", AlarmList::Warning}};
    for (const auto &[name, list] : lists) {
        if (!statusCurrent) {
            o.insert(QLatin1String(name), QJsonValue::Null);
            continue;
        }
        QJsonArray a;
        for (const QString &key : snapshot.alarmKeys(list))
            a.append(QJsonObject{{QStringLiteral("key"), key},
                                 {QStringLiteral("text"), snapshot.at(key).text}});
        o.insert(QLatin1String(name), a);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray csvHeader() {
    QByteArrayList keys;
    for (const ReadingDef &d : LineKeys)
        keys << d.key;
    for (const ReadingDef &d : Schema)
        keys << d.key;
    return keys.join(',');
}

QByteArray snapshotCsv(const ReadingSnapshot &snapshot) {
    QByteArray row = rfc3339(snapshot.time).toLatin1() + ',' +
                     QByteArray::number(snapshot.address) + ',' + snapshot.link.toLatin1();
    for (int i = 0; i < int(std::size(Schema)); ++i)
        row += ',' + (i < int(snapshot.readings.size()) ? csvField(snapshot.readings[i])
                                                         : QByteArray());
    return row;
}

QString schemaMarkdown() {
    QString out = QStringLiteral("| key | unit | meaning |\n|---|---|---|\n");
    for (const std::span<const ReadingDef> table : {lineKeys(), readingSchema()}) {
        for (const ReadingDef &d : table)
            out +=
                QStringLiteral("| `%1` | %2 | %3 |\n")
                    .arg(QLatin1String(d.key), QLatin1String(d.unit), QString::fromUtf8(d.meaning));
    }
    return out;
}

} // namespace trv::monitor

/*
 * Looks up the English or Chinese texts of the sensor page and curve editors. A constant table is
 * indexed by the enum's value, and a compile-time check keeps each row's position equal to its
 * key.
 */
#include "sensor_texts.h"

#include <iterator>

namespace trv::sensors {

namespace {

struct Row {
    SensorText key;
    const char *en;
    const char *zh; // UTF-8
};

using T = SensorText;

// In the order of the enum.
constexpr Row Rows[] = {
    {T::OPCurveCaption, "Edit Custom Oil Pressure Sender", "油压传感器编辑"},
    {T::OPCurveTitle, "Oil pressure sender curve", "油压传感器曲线"},
    {T::TemCurveCaption, "Edit Custom Temperature sender", "温度传感器编辑"},
    {T::TemCurveTitle, "Temperature sender curve", "温度传感器曲线"},
    {T::FuelCurveCaption, "Edit Custom Fuel Level sender", "燃油位传感器编辑"},
    {T::FuelCurveTitle, "Fuel level sender curve", "燃油位传感器曲线"},
    {T::ValueUnderCursor, "Value under cursor", "当前选项数值"},
    {T::OK, "OK", "确定"},
    {T::Cancel, "Cancel", "取消"},
    {T::TemperatureFrame, "Engine temperature", "发动机温度"},
    {T::OilPressureFrame, "Oil pressure", "机油压力"},
    {T::FuelFrame, "Fuel level Sensor(or Digital inpute 3)", "液位传感器(或开关量输入3)"},
    {T::SensorFrame, "Config Sensor1(or Digital inpute 4)", "编程传感器(或开关量输入4)"},
    {T::SenderType, "Sender type", "传感器类型"},
    {T::OpenCircuitAction, "Open circuit action", "开路动作"},
    {T::InhibitStop, "Inhibit STOP", "禁止停机"},
    {T::InputUse, "Input use", "输入用途"},
    {T::SensorThreshold, "Threshold", "阈值"},
};

// Row i must carry key i, and the count must equal the last enumerator plus one. A new SensorText
// value without its row, or a row out of place, stops the build.
constexpr bool inEnumOrder() {
    for (std::size_t i = 0; i < std::size(Rows); ++i)
        if (std::size_t(Rows[i].key) != i)
            return false;
    return std::size(Rows) == std::size_t(SensorText::SensorThreshold) + 1;
}
static_assert(inEnumOrder(), "one row per text, in the order of SensorText");

} // namespace

QString sensorText(SensorText key, Language lang) {
    // Direct indexing relies on the static_assert above: the row at a key's position is that key's
    // row.
    const Row &row = Rows[int(key)];
    // Any language other than Chinese gets the English text.
    return QString::fromUtf8(lang == Language::Chinese ? row.zh : row.en);
}

} // namespace trv::sensors

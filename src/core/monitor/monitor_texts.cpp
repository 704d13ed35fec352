#include "monitor_texts.h"

namespace trv::monitor {

namespace {

// Blanks are part of the module's texts: "Cranking    " keeps its four.
constexpr StateText StateRows[] = {
    {{"Generator Stand-by", "发电机待机"}, false, ""},
    {{"Preheat time", "开机预热延时"}, true, "  "},
    {{"Fuel output", "燃油输出延时"}, true, "  "},
    {{"Cranking    ", "正在起动    "}, true, "  "},
    {{"Crank rest", "起动间隔延时"}, true, "  "},
    {{"Safe time", "安全运行延时"}, true, "  "},
    {{"Start idle", "开机怠速延时"}, true, "  "},
    {{"Start Warm up", "开机暖机延时"}, true, "  "},
    {{"Gens waiting load", "发电机组等待带载"}, false, ""},
    {{"Gens normal runing", "发电机组正常运行"}, false, ""},
    {{"Cooling time", "停机散热延时"}, true, "  "},
    {{"Stop idle", "停机怠速延时"}, true, "  "},
    {{"ETS hold time", "得电停机延时"}, true, "  "},
    {{"Wait stop", "等待发电机停稳"}, true, " "},
    {{"Failed to stop", "发电机组停机失败"}, false, ""},
};

constexpr AlarmRow AlarmRows[] = {
    {8, AlarmList::Shutdown, {"Emergency stop", "紧急停机"}},
    {9, AlarmList::Shutdown, {"Over speed", "超速报警停机"}},
    {10, AlarmList::Shutdown, {"Under speed", "欠速报警停机"}},
    {11, AlarmList::Shutdown, {"Lost speed", "速度信号丢失停机"}},
    {12, AlarmList::Shutdown, {"Gens over freq", "过频报警停机"}},
    {13, AlarmList::Shutdown, {"Gens under freq", "欠频报警停机"}},
    {14, AlarmList::Shutdown, {"Gens over volt", "过压报警停机"}},
    {15, AlarmList::Shutdown, {"Gens under volt", "欠压报警停机"}},
    {16, AlarmList::Shutdown, {"Gens OverCur", "发电过流停机"}},
    {17, AlarmList::Shutdown, {"Failed to start", "起动失败"}},
    {18, AlarmList::Shutdown, {"High temp alarm", "水温高报警停机"}},
    {19, AlarmList::Shutdown, {"Low pressure alarm", "油压低报警停机"}},
    {20, AlarmList::Shutdown, {"No gens freq", "频率信号丢失"}},
    {21, AlarmList::Shutdown, {"Input shutdown", "输入口停机报警"}},
    {24, AlarmList::Warning, {"High temp", "水温高警告报警"}},
    {25, AlarmList::Warning, {"Low pressure", "油压低警告报警"}},
    {27, AlarmList::Warning, {"Failed to stop", "停机失败警告报警"}},
    {28, AlarmList::Warning, {"Fuel level Low", "油位低警告"}},
    {29, AlarmList::Warning, {"Failed to charge", "充电失败警告"}},
    {30, AlarmList::Warning, {"Under battery", "电池电压过低警告"}},
    {31, AlarmList::Warning, {"Over battery", "电池电压过高警告"}},
    {32, AlarmList::Warning, {"Input warn", "输入口警告报警"}},
    {36, AlarmList::Warning, {"GSM Err", "GSM通讯失败"}},
    {46, AlarmList::Shutdown, {"Low oil level alarm", "机油油位低停机报警"}},
};

// These are the module's own caption texts; they differ from the editing lists
// in a few entries ("60Hz", "Excite generator", ...).
constexpr BiText InputRows[] = {
    {"Not used", "未使用"},
    {"High temp input", "温度高报警输入"},
    {"Low pressure input", "油压低报警输入"},
    {"Warn input", "外部警告输入"},
    {"Shutdown input", "外部停机报警输入"},
    {"WTH STOP by cool", "温度过高时散热停机"},
    {"Gens closed input", "发电合闸状态输入"},
    {"60Hz", "60Hz有效"},
    {"Inhibit WTH STOP", "温度高停机禁止"},
    {"Inhibit OPL STOP", "油压低停机禁止"},
    {"Remote start", "远端开机输入"},
    {"Fuel level warn", "燃油位低警告输入"},
    {"Coolant level warn", "冷却液位低警告输入"},
    {"Fuel level shutdown", "燃油位低停机输入"},
    {"Coolant level shutdown", "冷却液位低停机输入"},
    {"Inhibit start auto", "自动开机禁止"},
    {"Low oil level alarm", "机油油位低报警输入"},
};

constexpr BiText OutputRows[] = {
    {"Not used", "未使用"},
    {"Common alarm", "公共报警输出"},
    {"Energized to stop", "得电停机控制"},
    {"Idle control", "怠速控制"},
    {"Preheat control", "预热控制"},
    {"Close gens", "发电合闸"},
    {"Not used", " 未使用"},
    {"Open ATS", "分闸"},
    {"Raise speed", "升速控制"},
    {"Drop speed", "降速控制"},
    {"Generator run output", "机组运行输出"},
    {"Fuel pump control", "燃油泵控制"},
    {"High speed control", "高速控制"},
    {"In auto mode", "系统在自动模式"},
    {"Fuel relay output", "燃油继电器输出"},
    {"Excite generator", "阻气门输出"},
    {"Reserve", "保留"},
    {"Stop Mode", "停机模式输出"},
    {"Stop Mode Disconnect", "停机模式断开输出"},
};

} // namespace

const BiText StartDelayText{"Start delay", "开机延时"};
const BiText StopDelayText{"Stop delay", "停机延时"};
const BiText SecondsUnit{"  s", "  秒"};

const BiText GensNormalText{"Gens normal", "发电正常"};
const BiText GensLoadingText{"Gens loading", "发电机组供电"};

const BiText RefuseNotANumber{"%1: \"%2\" is not a whole number of 0 or more",
                              "%1：“%2”不是大于等于0的整数"};
const BiText RefuseTooLarge{"%1: %2 is too large (at most %3)", "%1：%2 太大（最大 %3）"};
const BiText RefuseBadDate{"\"%1\" is not a valid date and time (YYYY-MM-DD HH:MM:SS)",
                           "“%1”不是有效的日期和时间（YYYY-MM-DD HH:MM:SS）"};
const BiText RefuseBefore2000{"the module clock cannot be set before the year 2000 (%1)",
                              "模块时钟不能设置为2000年以前（%1）"};
const BiText FieldRunHours{"run hours", "运行小时"};
const BiText FieldRunMinutes{"run minutes", "运行分钟"};
const BiText FieldStarts{"number of starts", "起动次数"};

std::span<const StateText> stateTexts() {
    return StateRows;
}
std::span<const AlarmRow> alarmTable() {
    return AlarmRows;
}
std::span<const BiText> inputCaptions() {
    return InputRows;
}
std::span<const BiText> outputCaptions() {
    return OutputRows;
}

static_assert(std::size(StateRows) == 15);
static_assert(std::size(InputRows) == 17);
static_assert(std::size(OutputRows) == 19);

} // namespace trv::monitor

#include "option_lists.h"

#include <array>

namespace trv::editing {
namespace {

using E = VocabularyEntry;

constexpr E AcSystemList[] = {
    {"3 phase,4 wire", "3相4线"},
    {"2 phase,3 wire", "2相3线"},
    {"Single phase,2 wire", "单相2线"},
    {"3 phase,3 wire", "3相3线"},
};

constexpr E ModuleLanguageList[] = {
    {"English", "英语"}, {"Chinese", "简体中文"}, {"Spanish", "西班牙文"},
    {"Russian", "俄文"}, {"French", "法语"},
};

constexpr E FullSenderList[] = {
    {"Not used", "不使用"}, {"User defined resistive type", "自定义电阻型"},
    {"VDO", "VDO"},         {"MTA", "MTA"},
    {"MTB", "MTB"},         {"CURTIS", "CURTIS"},
    {"DATCON", "DATCON"},   {"VOLVO-EC", "VOLVO-EC"},
    {"MTC", "MTC"},         {"Reserved", "保留"},
};

// The oil-pressure form differs from the full list in the Chinese text of position 6 only.
constexpr E FullSenderOilPressList[] = {
    {"Not used", "不使用"},
    {"User defined resistive type", "自定义电阻型"},
    {"VDO", "VDO"},
    {"MTA", "MTA"},
    {"MTB", "MTB"},
    {"CURTIS", "CURTIS"},
    {"DATCON", "DATCON(10Bar电阻型)"},
    {"VOLVO-EC", "VOLVO-EC"},
    {"MTC", "MTC"},
    {"Reserved", "保留"},
};

constexpr E FuelSenderList[] = {
    {"Not used", "不使用"}, {"User defined resistive type", "自定义电阻型"},
    {"MTA", "MTA"},         {"MTB", "MTB"},
    {"Reserved", "保留"},   {"Reserved", "保留"},
};

constexpr E OpenCircuitActionList[] = {
    {"Indication", "指示"},
    {"Warn", "警告"},
    {"Shutdown", "报警停机"},
};

constexpr E FuelInputModeList[] = {
    {"Digital Input3 Set", "开关量输入3配置"},
    {"Fuel Level Sensor", "液位传感器"},
};

constexpr E SensorInputModeList[] = {
    {"Digital Input4 Set", "开关量输入4配置"},
    {"Temperature Sensor", "温度传感器"},
    {"Oil Pressure Sensor", "压力传感器"},
    {"Fuel Level Sensor", "液位传感器"},
};

constexpr E DigitalInputFunctionList[] = {
    {"Not used", "未使用"},
    {"High temp input", "温度高报警输入"},
    {"Low pressure input", "油压低报警输入"},
    {"Warn input", "外部警告输入"},
    {"Shutdown input", "外部停机报警输入"},
    {"WTH STOP by cool", "温度过高时散热停机"},
    {"Gens closed input", "发电合闸状态输入"},
    {"60HZ", "60HZ有效"},
    {"Inhibit WTH STOP", "温度高停机禁止"},
    {"Inhibit OPL STOP", "油压低停机禁止"},
    {"Remote start", "远端开机输入"},
    {"Fuel level warn", "燃油位低警告输入"},
    {"Coolant level warn", "冷却液位低警告输入"},
    {"Fuel level shutdown", "燃油位低停机输入"},
    {"Coolant level shutdown", "冷却液位低停机输入"},
    {"Inhibit start auto", "自动开机禁止"},
    {"Low oil level input", "机油油位低报警输入"},
};

constexpr E InputPolarityList[] = {
    {"Close to activate", "闭合有效"},
    {"Open to activate", "断开有效"},
};

constexpr E RelayOutputFunctionList[] = {
    {"Not used", "未使用"},
    {"Common alarm", "公共报警输出"},
    {"Energized to stop", "得电停机控制"},
    {"Idle control", "怠速控制"},
    {"Preheat control", "预热控制"},
    {"Close Generator", "发电合闸"},
    {"Not used", "未使用"},
    {"Open ATS", "分闸"},
    {"Raise speed enegised", "升速控制"},
    {"Drop speed enegised", "降速控制"},
    {"Generator run output", "机组运行输出"},
    {"Fuel pump control", "燃油泵控制"},
    {"High speed control", "高速控制"},
    {"In auto mode", "系统在自动模式"},
    {"Fuel relay output", "燃油继电器输出"},
    {"Choke control", "阻气门控制"},
    {"Reserve", "保留"},
    {"Stop Mode", "停机模式输出"},
    {"Stop Mode Disconnect", "停机模式断开输出"},
};

constexpr E WeekdayList[] = {
    {"Sunday", "星期日"},   {"Monday", "星期一"}, {"Tuesday", "星期二"},  {"Wednesday", "星期三"},
    {"Thursday", "星期四"}, {"Friday", "星期五"}, {"Saturday", "星期六"},
};

// Number lists: the number without leading zeros, in Chinese followed by a unit.
struct NumberList {
    Vocabulary vocabulary;
    int first;
    int count;
    const char *chineseUnit;
};

constexpr NumberList NumberLists[] = {
    {Vocabulary::DayOfMonth, 1, 31, "号"},
    {Vocabulary::Hour, 0, 24, "时"},
    {Vocabulary::Minute, 0, 60, "分"},
};

struct TextList {
    Vocabulary vocabulary;
    std::span<const E> entries;
};

constexpr TextList TextLists[] = {
    {Vocabulary::AcSystem, AcSystemList},
    {Vocabulary::ModuleLanguage, ModuleLanguageList},
    {Vocabulary::FullSender, FullSenderList},
    {Vocabulary::FullSenderOilPress, FullSenderOilPressList},
    {Vocabulary::FuelSender, FuelSenderList},
    {Vocabulary::OpenCircuitAction, OpenCircuitActionList},
    {Vocabulary::FuelInputMode, FuelInputModeList},
    {Vocabulary::SensorInputMode, SensorInputModeList},
    {Vocabulary::DigitalInputFunction, DigitalInputFunctionList},
    {Vocabulary::InputPolarity, InputPolarityList},
    {Vocabulary::RelayOutputFunction, RelayOutputFunctionList},
    {Vocabulary::Weekday, WeekdayList},
};

using V = Vocabulary;

// In fill order. Edit_SenIn_Combo shows the list for the sensor mode's initial
// position 0 (see sensorSenderList).
constexpr OptionListFill Fills[] = {
    {"Edit_Misc_ACsys_Combo", V::AcSystem, 0, false},
    {"CmbModuleLanguage", V::ModuleLanguage, 1, false},
    {"Edit_TemIn_Combo", V::FullSender, 8, true},
    {"Combo2_0", V::OpenCircuitAction, 1, true},
    {"Edit_OilIn_Combo", V::FullSenderOilPress, 8, true},
    {"Combo2_1", V::OpenCircuitAction, 1, true},
    {"Comb_Fule_Type", V::FuelInputMode, 0, true},
    {"Edit_FulIn_Combo", V::FuelSender, 3, true},
    {"Combo2_2", V::OpenCircuitAction, 1, true},
    {"Comb_Sensor_Type", V::SensorInputMode, 0, true},
    {"Edit_SenIn_Combo", V::FullSender, 8, true},
    {"Combo2_3", V::OpenCircuitAction, 1, true},
    {"Edit_DIn_Combo_0", V::DigitalInputFunction, 1, false},
    {"Combo1_0", V::InputPolarity, 0, false},
    {"Edit_DIn_Combo_1", V::DigitalInputFunction, 2, false},
    {"Combo1_1", V::InputPolarity, 0, false},
    {"Edit_DIn_Combo_2", V::DigitalInputFunction, 10, false},
    {"Combo1_2", V::InputPolarity, 0, false},
    {"Edit_DIn_Combo_3", V::DigitalInputFunction, 11, false},
    {"Combo1_3", V::InputPolarity, 0, false},
    {"Edit_DIn_Combo_4", V::DigitalInputFunction, 3, false},
    {"Combo1_4", V::InputPolarity, 0, false},
    {"Edit_Out_Combo_0", V::RelayOutputFunction, 15, false},
    {"Edit_Out_Combo_1", V::RelayOutputFunction, 2, false},
    {"Edit_Out_Combo_2", V::RelayOutputFunction, 3, false},
    {"Edit_Out_Combo_3", V::RelayOutputFunction, 5, false},
    {"Edit_Day_Combo_0", V::Weekday, 0, false},
    {"Edit_Day_Combo_1", V::DayOfMonth, 0, false},
    {"Edit_Day_Combo_2", V::Hour, 0, false},
    {"Edit_Day_Combo_3", V::Minute, 0, false},
};

const NumberList *numberList(Vocabulary v) {
    for (const NumberList &n : NumberLists)
        if (n.vocabulary == v)
            return &n;
    return nullptr;
}

} // namespace

std::span<const VocabularyEntry> vocabularyEntries(Vocabulary v) {
    for (const TextList &t : TextLists)
        if (t.vocabulary == v)
            return t.entries;
    return {};
}

int vocabularySize(Vocabulary v) {
    if (const NumberList *n = numberList(v))
        return n->count;
    return int(vocabularyEntries(v).size());
}

QStringList vocabulary(Vocabulary v, Language lang) {
    QStringList out;
    if (const NumberList *n = numberList(v)) {
        for (int i = 0; i < n->count; ++i) {
            QString entry = QString::number(n->first + i);
            if (lang == Language::Chinese)
                entry += QString::fromUtf8(n->chineseUnit);
            out << entry;
        }
        return out;
    }
    for (const VocabularyEntry &e : vocabularyEntries(v))
        out << (lang == Language::Chinese ? QString::fromUtf8(e.chinese)
                                          : QString::fromLatin1(e.english));
    return out;
}

std::span<const OptionListFill> optionListFills() {
    return Fills;
}

const OptionListFill *optionListFill(QStringView control) {
    for (const OptionListFill &f : Fills)
        if (control == QLatin1String(f.control))
            return &f;
    return nullptr;
}

std::vector<FilledList> Fill_Option_Lists(Language lang) {
    std::vector<FilledList> out;
    out.reserve(std::size(Fills));
    for (const OptionListFill &f : Fills)
        out.push_back({QString::fromLatin1(f.control), vocabulary(f.vocabulary, lang), f.selected});
    return out;
}

SensorSenderList sensorSenderList(int sensorMode) {
    switch (sensorMode) {
    case 2:
        return {Vocabulary::FullSenderOilPress, 8};
    case 3:
        return {Vocabulary::FuelSender, 3};
    default:
        return {Vocabulary::FullSender, 8};
    }
}

} // namespace trv::editing

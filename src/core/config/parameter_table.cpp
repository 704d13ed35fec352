#include "parameter_table.h"

#include "config_image.h"

namespace trv {
namespace {

using K = ParamKind;
using C = Coding;

// Reserved rows: nothing to hold, nothing to write.
constexpr ParameterRow reserved(int n) {
    return {n, 3 + 2 * n, 1, K::Reserved, C::None, 0, 0, 0, 0, 0, ""};
}

constexpr ParameterRow Table[] = {
    // no, offset, regs, kind, coding, min, max, small, large, start, control
    {0, 3, 1, K::List, C::None, 0, 16, 0, 0, 11, "Edit_DIn_Combo_3"},
    {1, 5, 1, K::Slider, C::None, 0, 200, 1, 1, 20, "Analog_Timers_HScroll_3"},
    {2, 7, 1, K::List, C::None, 0, 16, 0, 0, 3, "Edit_DIn_Combo_4"},
    {3, 9, 1, K::Slider, C::None, 0, 200, 1, 1, 20, "Analog_Timers_HScroll_4"},
    reserved(4),
    {5, 13, 1, K::Slider, C::None, 0, 300, 1, 10, 0, "HScroll3_15"},
    {6, 15, 1, K::Slider, C::None, 0, 3600, 1, 60, 1, "Start_Timers_HScroll_2"},
    {7, 17, 1, K::Slider, C::None, 0, 3600, 1, 60, 1, "Load_Timers_HScroll_0"},
    {8, 19, 1, K::NumberBox, C::None, 1, 10, 1, 1, 3, "StartNum_Text"},
    {9, 21, 1, K::Slider, C::None, 0, 300, 1, 60, 0, "Start_Timers_HScroll_3"},
    {10, 23, 1, K::Slider, C::None, 3, 60, 1, 1, 8, "Start_Timers_HScroll_4"},
    {11, 25, 1, K::Slider, C::None, 3, 60, 1, 10, 10, "Start_Timers_HScroll_5"},
    {12, 27, 1, K::Slider, C::None, 1, 60, 1, 10, 10, "Start_Timers_HScroll_6"},
    {13, 29, 1, K::Slider, C::None, 0, 3600, 1, 60, 0, "Start_Timers_HScroll_7"},
    {14, 31, 1, K::Slider, C::None, 0, 3600, 1, 60, 10, "Start_Timers_HScroll_8"},
    {15, 33, 1, K::Slider, C::None, 3, 3600, 1, 60, 10, "Load_Timers_HScroll_1"},
    {16, 35, 1, K::Slider, C::None, 0, 3600, 1, 60, 0, "Load_Timers_HScroll_2"},
    {17, 37, 1, K::Slider, C::None, 0, 120, 1, 10, 20, "Load_Timers_HScroll_3"},
    {18, 39, 1, K::Slider, C::None, 0, 120, 1, 10, 0, "Load_Timers_HScroll_4"},
    {19, 41, 1, K::Slider, C::None, 0, 100, 1, 1, 50, "Load_Timers_HScroll_9"},
    {20, 43, 1, K::NumberBox, C::None, 1, 300, 1, 1, 118, "Magnetic_pickup"},
    {21, 45, 1, K::Coded, C::Poles, 2, 32, 2, 2, 4, "Generator"},
    {22, 47, 1, K::Slider, C::None, 0, 200, 1, 1, 100, "Load_Timers_HScroll_5"},
    {23, 49, 1, K::Slider, C::None, 30, 620, 1, 50, 264, "Gens_OV_HScroll"},
    {24, 51, 1, K::Slider, C::None, 30, 620, 1, 50, 88, "Gens_LV_HScroll"},
    {25, 53, 1, K::Slider, C::None, 0, 6000, 1, 100, 1000, "Gen_LS_Hscroll"},
    {26, 55, 1, K::Slider, C::None, 0, 6000, 1, 100, 4200, "Gen_OS_Hscroll"},
    {27, 57, 1, K::Slider, C::None, 0, 750, 1, 100, 450, "Gens_LF_HScroll"},
    {28, 59, 1, K::Slider, C::None, 0, 750, 1, 100, 680, "Gens_OF_HScroll"},
    reserved(29),
    reserved(30),
    reserved(31),
    {32, 67, 1, K::Slider, C::None, 0, 200, 1, 1, 50, "Load_Timers_HScroll_6"},
    {33, 69, 1, K::Slider, C::None, 0, 6000, 1, 1, 1500, "HScroll3_1"},
    {34, 71, 1, K::List, C::None, 0, 1, 0, 0, 0, "Combo1_0"},
    {35, 73, 1, K::List, C::None, 0, 1, 0, 0, 0, "Combo1_1"},
    {36, 75, 1, K::List, C::None, 0, 1, 0, 0, 0, "Combo1_2"},
    {37, 77, 1, K::Flag, C::None, 0, 1, 0, 0, 0, "hide_Check_4"},
    {38, 79, 1, K::Flag, C::None, 0, 1, 0, 0, 0, "Check5_5"},
    {39, 81, 1, K::Slider, C::None, 0, 300, 1, 10, 60, "Charge_Volt_HScroll"},
    {40, 83, 1, K::Slider, C::None, 120, 400, 1, 10, 330, "Bat_OV_HScroll"},
    {41, 85, 1, K::Slider, C::None, 40, 300, 1, 10, 80, "Bat_LV_HScroll"},
    {42, 87, 1, K::Slider, C::None, 0, 90, 1, 10, 45, "HScroll3_5"},
    {43, 89, 1, K::Slider, C::None, 0, 90, 1, 10, 35, "HScroll3_6"},
    {44, 91, 1, K::Slider, C::None, 1, 3000, 1, 1, 1100, "HScroll3_7"},
    {45, 93, 1, K::Slider, C::None, 1, 3000, 1, 1, 20, "HScroll3_8"},
    {46, 95, 1, K::Slider, C::None, 1, 3000, 1, 1, 1, "HScroll3_9"},
    {47, 97, 1, K::Slider, C::None, 1, 1000, 1, 1, 100, "HScroll3_10"},
    {48, 99, 1, K::Slider, C::None, 1, 1000, 1, 1, 1, "HScroll3_11"},
    {49, 101, 1, K::Slider, C::None, 1000, 3000, 1, 100, 1950, "HScroll3_12"},
    {50, 103, 1, K::Slider, C::None, 0, 1000, 1, 50, 0, "HScroll3_13"},
    {51, 105, 1, K::Slider, C::None, 0, 100, 1, 10, 0, "HScroll3_14"},
    {52, 107, 1, K::List, C::None, 0, 18, 0, 0, 15, "Edit_Out_Combo_0"},
    {53, 109, 1, K::List, C::None, 0, 18, 0, 0, 2, "Edit_Out_Combo_1"},
    {54, 111, 1, K::List, C::None, 0, 18, 0, 0, 3, "Edit_Out_Combo_2"},
    {55, 113, 1, K::List, C::None, 0, 18, 0, 0, 5, "Edit_Out_Combo_3"},
    {56, 115, 1, K::List, C::None, 0, 1, 0, 0, 0, "Combo1_3"},
    {57, 117, 1, K::List, C::None, 0, 1, 0, 0, 0, "Combo1_4"},
    {58, 119, 1, K::List, C::None, 0, 16, 0, 0, 1, "Edit_DIn_Combo_0"},
    {59, 121, 1, K::Slider, C::None, 0, 200, 1, 1, 20, "Analog_Timers_HScroll_0"},
    {60, 123, 1, K::List, C::None, 0, 16, 0, 0, 2, "Edit_DIn_Combo_1"},
    {61, 125, 1, K::Slider, C::None, 0, 200, 1, 1, 20, "Analog_Timers_HScroll_1"},
    {62, 127, 1, K::List, C::None, 0, 16, 0, 0, 10, "Edit_DIn_Combo_2"},
    {63, 129, 1, K::Slider, C::None, 0, 200, 1, 1, 20, "Analog_Timers_HScroll_2"},
    // Raw 0 is "Start monthly" (Option4_1), 1 weekly (Option4_0), 2 daily (Option4_2).
    {64, 131, 1, K::Coded, C::StartType, 0, 2, 0, 0, 0, "Option4_1 Option4_0 Option4_2"},
    {65, 133, 1, K::Coded, C::DayOfMonth, 1, 31, 0, 0, 1, "Edit_Day_Combo_1"},
    {66, 135, 1, K::List, C::None, 0, 6, 0, 0, 0, "Edit_Day_Combo_0"},
    {67, 137, 1, K::List, C::None, 0, 23, 0, 0, 0, "Edit_Day_Combo_2"},
    {68, 139, 1, K::Flag, C::None, 0, 1, 0, 0, 0, "Check1"},
    {69, 141, 1, K::Flag, C::None, 0, 1, 0, 0, 0, "Check2"},
    {70, 143, 1, K::Coded, C::PowerOnMode, 0, 2, 0, 0, 0, "Option1 Option2 Option3"},
    {71, 145, 1, K::Coded, C::ModuleAddress, 1, 254, 1, 10, 1,
     "Soft_Addr_HScroll_1 Soft_Addr_HScroll_0"},
    {72, 147, 1, K::List, C::None, 0, 4, 0, 0, 1, "CmbModuleLanguage"},
    reserved(73),
    {74, 151, 1, K::Coded, C::CrankDisconnect, 0, 5, 0, 0, 2,
     "hide_Check_0 hide_Check_1 hide_Check_2"},
    {75, 153, 1, K::Slider, C::None, 0, 3000, 1, 1, 360, "Gen_MagDis"},
    {76, 155, 1, K::Slider, C::None, 100, 300, 1, 1, 140, "Gen_FDis"},
    {77, 157, 1, K::Slider, C::None, 0, 400, 1, 1, 200, "Gen_OPDis"},
    {78, 159, 1, K::List, C::None, 0, 59, 0, 0, 0, "Edit_Day_Combo_3"},
    {79, 161, 1, K::Slider, C::None, 0, 9999, 1, 1, 0, "HScroll3_0"},
    {80, 163, 1, K::List, C::None, 0, 3, 0, 0, 0, "Edit_Misc_ACsys_Combo"},
    {81, 165, 1, K::Slider, C::None, 0, 6000, 1, 1, 900, "HScroll3_2"},
    {82, 167, 1, K::Slider, C::None, 0, 6000, 1, 1, 10, "HScroll3_3"},
    {83, 169, 1, K::Slider, C::None, 1, 1000, 1, 50, 150, "HScroll3_4"},
    reserved(84),
    reserved(85),
    reserved(86),
    reserved(87),
    reserved(88),
    reserved(89),
    reserved(90),
    reserved(91),
    reserved(92),
    reserved(93),
    reserved(94),
    reserved(95),
    reserved(96),
    reserved(97),
    reserved(98),
    // Bit 0 of the stored value: 0 selects "AMF Module" (element 1), 1 "Auto Start
    // Module" (element 0). The start raw 0 is the selection, not what is written.
    {99, 201, 1, K::Coded, C::ModuleType, 0, 1, 0, 0, 0, "Module_Option_1 Module_Option_0"},
    reserved(100),
    reserved(101),
    reserved(102),
    reserved(103),
    reserved(104),
    reserved(105),
    {106, 215, 1, K::Flag, C::None, 0, 1, 0, 0, 0, "hide_Check_3"},
    {107, 217, 1, K::Flag, C::None, 0, 1, 0, 0, 0, "Check5_0"},
    {108, 219, 10, K::Text, C::PhoneNumber, 0, 20, 0, 0, 0, "Text1_0"},
    {118, 239, 1, K::Flag, C::None, 0, 1, 0, 0, 0, "Check5_1"},
    {119, 241, 10, K::Text, C::PhoneNumber, 0, 20, 0, 0, 0, "Text1_1"},
    {129, 261, 1, K::Flag, C::None, 0, 1, 0, 0, 0, "Check5_2"},
    {130, 263, 10, K::Text, C::PhoneNumber, 0, 20, 0, 0, 0, "Text1_2"},
    {140, 283, 1, K::Flag, C::None, 0, 1, 0, 0, 0, "Check5_3"},
    {141, 285, 10, K::Text, C::PhoneNumber, 0, 20, 0, 0, 0, "Text1_3"},
    {151, 305, 1, K::Flag, C::None, 0, 1, 0, 0, 0, "Check5_4"},
    {152, 307, 10, K::Text, C::PhoneNumber, 0, 20, 0, 0, 0, "Text1_4"},
    {162, 327, 1, K::Coded, C::DescriptionLength, 0, 38, 0, 0, 0, "Text1_5"},
    {163, 329, 19, K::Text, C::Description, 0, 38, 0, 0, 0, "Text1_5"},
    // 60 Hz set: the speed-control sliders of the 60HZ page in their own order.
    {500, 369, 1, K::Slider, C::None, 1, 3000, 1, 1, 1100, "HScroll3_23"},
    {501, 371, 1, K::Slider, C::None, 1, 3000, 1, 1, 20, "HScroll3_22"},
    {502, 373, 1, K::Slider, C::None, 1, 3000, 1, 1, 1, "HScroll3_21"},
    {503, 375, 1, K::Slider, C::None, 1, 1000, 1, 1, 100, "HScroll3_20"},
    {504, 377, 1, K::Slider, C::None, 1, 1000, 1, 1, 1, "HScroll3_19"},
    {505, 379, 1, K::Slider, C::None, 1000, 3000, 1, 100, 1950, "HScroll3_18"},
    {506, 381, 1, K::Slider, C::None, 0, 1000, 1, 50, 0, "HScroll3_17"},
    {507, 383, 1, K::Slider, C::None, 0, 100, 1, 10, 0, "HScroll3_16"},
    {508, 385, 1, K::Slider, C::None, 0, 6000, 1, 1, 1500, "HScroll3_29"},
    {509, 387, 1, K::Slider, C::None, 0, 90, 1, 10, 45, "HScroll3_25"},
    {510, 389, 1, K::Slider, C::None, 0, 90, 1, 10, 35, "HScroll3_24"},
    {511, 391, 1, K::Slider, C::None, 0, 6000, 1, 1, 900, "HScroll3_28"},
    {512, 393, 1, K::Slider, C::None, 0, 6000, 1, 1, 10, "HScroll3_27"},
    {513, 395, 1, K::Slider, C::None, 1, 1000, 1, 50, 150, "HScroll3_26"},
    {514, 397, 1, K::Slider, C::None, 0, 6000, 1, 100, 360, "HScroll3_30"},
    {515, 399, 1, K::Slider, C::None, 30, 620, 1, 1, 264, "HScroll3_43"},
    {516, 401, 1, K::Slider, C::None, 30, 620, 1, 1, 88, "HScroll3_42"},
    {517, 403, 1, K::Slider, C::None, 0, 6000, 1, 100, 1000, "HScroll3_38"},
    {518, 405, 1, K::Slider, C::None, 0, 6000, 1, 100, 4200, "HScroll3_39"},
    {519, 407, 1, K::Slider, C::None, 0, 750, 1, 100, 450, "HScroll3_40"},
    {520, 409, 1, K::Slider, C::None, 0, 750, 1, 100, 680, "HScroll3_41"},
};

// The table must cover every register exactly once, at the offsets of the image.
constexpr bool tableIsContiguous() {
    int next = 0;
    int written = 0;
    for (const ParameterRow &r : Table) {
        if (next == MainParameterCount)
            next = SixtyHzFirstParameter;
        if (r.number != next || r.offset != imageOffset(r.number))
            return false;
        next += r.registers;
        if (r.kind != ParamKind::Reserved)
            written += r.registers;
    }
    return next == SixtyHzFirstParameter + SixtyHzParameterCount && written == WrittenRegisterCount;
}
static_assert(tableIsContiguous());

constexpr ParameterRange StandValueOrder[] = {
    {0, 3},     {5, 28},  {32, 33}, {39, 55}, {58, 63},
    {72, 72},   {74, 77}, {80, 83}, {99, 99}, // "AMF Module"
    {71, 71},                                 // module address 1
    {500, 513},                               // the 60 Hz speed-control set
};

} // namespace

std::span<const ParameterRow> parameterTable() {
    return Table;
}

const ParameterRow *parameterRow(int n) {
    for (const ParameterRow &r : Table)
        if (n >= r.number && n < r.number + r.registers)
            return &r;
    return nullptr;
}

QStringList controlsOf(const ParameterRow &row) {
    return QString::fromLatin1(row.controls).split(u' ', Qt::SkipEmptyParts);
}

std::span<const ParameterRange> standValueOrder() {
    return StandValueOrder;
}

int crankDisconnectCode(bool frequency, bool pickup, bool oil) {
    const std::array<int, 3> wanted{frequency ? 1 : 0, pickup ? 1 : 0, oil ? 1 : 0};
    for (size_t code = 0; code < CrankDisconnectCodes.size(); ++code)
        if (CrankDisconnectCodes[code] == wanted)
            return int(code);
    return -1;
}

} // namespace trv

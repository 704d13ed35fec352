#pragma once

#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <span>

namespace trv {

// How a raw register value is taken from its control and put back.
enum class ParamKind {
    List,      // position of the selected entry
    Slider,    // slider position
    Flag,      // check box: 0 clear, 1 checked, 2 grey
    NumberBox, // the number in a text box, rounded; decoded as decimal digits
    Coded,     // by the row's Coding
    Text,      // a run of registers through the text codec
    Reserved,  // never written, 0 in files, ignored when decoding
};

enum class Coding {
    None,
    Poles,             // Generator text; raw 0 decodes as 4; spinner limits
    StartType,         // Option4: raw 0 monthly, 1 weekly, 2 daily
    DayOfMonth,        // list position + 1
    PowerOnMode,       // Option1/2/3: stop, manual, auto
    ModuleAddress,     // encoded from the "Setting" slider, decoded into "Current"
    CrankDisconnect,   // hide_Check 0..2 as code 0..5
    ModuleType,        // writes 21; bit 0 of the low byte selects the option
    DescriptionLength, // characters of the description before trimming; not decoded
    PhoneNumber,       // 10 registers of byte pairs
    Description,       // 19 registers, byte pairs or code units by language
};

struct ParameterRow {
    int number;    // first parameter of the row
    int offset;    // image offset of its high byte
    int registers; // 1, or the length of a text run
    ParamKind kind;
    Coding coding;
    int min, max; // raw range (text rows: maximum characters in max)
    int smallStep, largeStep;
    int start; // raw value after start-up
    // objectName of the control. Coded rows with several controls list them
    // separated by blanks, in the order of the raw value they stand for
    // (crank disconnect: frequency, pickup, oil; address: setting, current).
    const char *controls;
};

// Rows in parameter order, which is the write order and the file order: every
// register of 0..181 and 500..520 belongs to exactly one row.
std::span<const ParameterRow> parameterTable();
// The row whose registers include parameter n; nullptr if none.
const ParameterRow *parameterRow(int n);
QStringList controlsOf(const ParameterRow &row);

// Crank-disconnect code (parameter 74) -> its conditions, in the order of the row's
// controls: generator frequency, magnetic pickup, oil pressure. Frequency or pickup is
// always among them.
inline constexpr std::array<std::array<int, 3>, 6> CrankDisconnectCodes{{
    {0, 1, 0},
    {1, 0, 0},
    {1, 1, 0},
    {0, 1, 1},
    {1, 0, 1},
    {1, 1, 1},
}};
// The code of a combination of conditions; -1 when the table has none for it.
int crankDisconnectCode(bool frequency, bool pickup, bool oil);

// Parameter 99 always goes to the module as this value.
constexpr uint16_t ModuleTypeWritten = 21;
// The text runs.
constexpr int PhoneNumberRegisters = 10;
constexpr int PhoneNumberMaxLength = 20;
constexpr int DescriptionRegisters = 19;
constexpr int DescriptionMaxLength = 38;
// Number of registers a complete write sends: 156 of the main range and 21 of the 60 Hz set.
constexpr int WrittenRegisterCount = 177;

// The parameters Stand_Value gives their start values, in its order (ranges inclusive).
struct ParameterRange {
    int first, last;
};
std::span<const ParameterRange> standValueOrder();

} // namespace trv

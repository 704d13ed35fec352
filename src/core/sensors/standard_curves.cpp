#include "standard_curves.h"

namespace trv::sensors {

namespace {

// Oil pressure, positions of the full sender list. Pressures in kPa.
constexpr StandardCurveText OilCurves[] = {
    {"   0   0   0   0   0   0   0   0", "   0   0   0   0   0   0   0   0"}, // Not used
    {"  25  35  59  98 134 162 192 200", "   0   0 200 400 600 80010001000"}, // User defined
    {"   0  16  32  48  64  96 128 176", "   0   0 179 241 338 503 7031034"}, // VDO
    {"  25  35  59  98 134 162 192 200", "   0   0 200 400 600 80010001000"}, // MTA
    {"  15  24  48  88 119 149 177 200", "   0   0 200 400 600 80010001000"}, // MTB
    {"   0  10  49  88 119 149 178 240", "   0   0 200 400 600 80010001000"}, // CURTIS
    {"   0  38  62 101 127 160 206 207", "10341034 758 483 345 207  69   0"}, // DATCON
    {"  12  58  93 124 152 184 250 251", "   0 200 400 600 80010001000   0"}, // VOLVO-EC
    {"  15  30  50  86 100 132 168 200", "   0 100 200 400 500 70010001000"}, // MTC
    {"  15  30  50  86 100 132 168 200", "   0 100 200 400 500 70010001000"}, // Reserved
};

// Temperature, positions of the full sender list. Temperatures in °C.
constexpr StandardCurveText TempCurves[] = {
    {"   0   0   0   0   0   0   0   0", "  0  0  0  0  0  0  0  0"}, // Not used
    {"   0  21  28  39  56 116 258 300", "140110100 90 80 60 40 20"}, // User defined
    {"   0  32  64  96 128 192 256 480", "163110 85 73 64 53 44 35"}, // VDO
    {"  19  32  56  77 106 217 327 508", "140120100 90 80 60 50 40"}, // MTA
    {"   0  17  28  36 064 128 288 732", "180130110100 80 60 40 20"}, // MTB
    {"   0  47  77 133 246 480 480 480", "140120100 80 60 35 35 35"}, // CURTIS
    {"  55  76 106 197 426 952 952 952", "140120100 80 60 40 40 40"}, // DATCON
    {"  13  18  23  32  41  61 102 220", "120110100 90 80 70 60 40"}, // VOLVO-EC
    {"   0  21  28  39  56 116 258 300", "140110100 90 80 60 40 20"}, // MTC
    {"   0  21  28  39  56 116 258 300", "140110100 90 80 60 40 20"}, // Reserved
};

// Fuel level, positions of the fuel sender list. Levels in %.
constexpr StandardCurveText FuelCurves[] = {
    {"   0   0   0   0   0   0   0   0", "  0  0  0  0  0  0  0  0"}, // Not used
    {"   0  20  40  80 100 120 160 200", "  0 10 20 40 50 60 80100"}, // User defined
    {"   0  20  40  80 100 120 160 200", "  0 10 20 40 50 60 80100"}, // MTA
    {"   0  20  40  80 100 120 160 200", "  0 10 20 40 50 60 80100"}, // MTB
    {"   0  20  40  80 100 120 160 200", "  0 10 20 40 50 60 80100"}, // Reserved
    {"   0  20  40  80 100 120 160 200", "  0 10 20 40 50 60 80100"}, // Reserved
};

// Every text is exactly eight fields wide and holds digits and blanks only.
constexpr bool wellFormed(std::string_view text, int width) {
    if (text.size() != std::size_t(CurvePoints * width))
        return false;
    for (char c : text)
        if (c != ' ' && (c < '0' || c > '9'))
            return false;
    return true;
}

template <std::size_t N>
constexpr bool wellFormed(const StandardCurveText (&curves)[N], SenderKind kind) {
    for (const StandardCurveText &c : curves)
        if (!wellFormed(c.resistances, ResistanceFieldWidth) ||
            !wellFormed(c.values, valueFieldWidth(kind)))
            return false;
    return true;
}

static_assert(wellFormed(OilCurves, SenderKind::OilPressure));
static_assert(wellFormed(TempCurves, SenderKind::Temperature));
static_assert(wellFormed(FuelCurves, SenderKind::FuelLevel));
static_assert(std::size(OilCurves) == 10 && std::size(TempCurves) == 10 &&
              std::size(FuelCurves) == 6);

} // namespace

std::span<const StandardCurveText> standardCurves(SenderKind kind) {
    switch (kind) {
    case SenderKind::OilPressure:
        return OilCurves;
    case SenderKind::Temperature:
        return TempCurves;
    case SenderKind::FuelLevel:
        return FuelCurves;
    }
    return {};
}

} // namespace trv::sensors

#include "measurement_display.h"

#include "number_format.h"

namespace trv::monitor {

std::optional<QString> stateLineText(int k, int s, uint16_t t, uint16_t d, Language lang) {
    const QString unit = pick(SecondsUnit, lang);
    switch (k) {
    case 0:
        return pick(StartDelayText, lang) + QStringLiteral("  ") + formatInteger(d) + unit;
    case 1:
        return pick(StopDelayText, lang) + QStringLiteral("  ") + formatInteger(d) + unit;
    case 2: {
        const auto rows = stateTexts();
        if (s < 0 || s >= int(rows.size()))
            return QString();
        const StateText &row = rows[s];
        if (!row.hasTime)
            return pick(row.text, lang);
        return pick(row.text, lang) + QString::fromLatin1(row.separator) + formatInteger(t) + unit;
    }
    default:
        return std::nullopt;
    }
}

QString runTimeText(uint16_t hoursHigh, uint16_t hoursLow, uint16_t minutes, uint16_t seconds) {
    return formatInteger(splitValue(hoursHigh, hoursLow)) + QLatin1Char(':') +
           formatTwoDigits(minutes) + QLatin1Char(':') + formatTwoDigits(seconds);
}

QString moduleDateText(uint16_t year, uint16_t month, uint16_t day) {
    return QStringLiteral("20") + formatTwoDigits(year) + QLatin1Char('-') +
           formatTwoDigits(month) + QLatin1Char('-') + formatTwoDigits(day);
}

QString moduleTimeText(uint16_t hour, uint16_t minute, uint16_t second) {
    return formatTwoDigits(hour) + QLatin1Char(':') + formatTwoDigits(minute) + QLatin1Char(':') +
           formatTwoDigits(second);
}

QString versionText(uint16_t tenths, const QString &decimalPoint) {
    return QStringLiteral("Version ") + formatTenths(tenths, decimalPoint);
}

LabelTexts initialMeasurementTexts() {
    static const std::pair<const char *, const char *> rows[] = {
        {"GENS_ULN_Label_0", "0"},
        {"GENS_ULN_Label_1", "0"},
        {"GENS_ULN_Label_2", "0"},
        {"GENS_Freq_Label", "0.0"},
        {"Speed_Label", "0"},
        {"Bat_Label", "0"},
        {"D_Label", "0"},
        {"Label2_104", "XXXX-XX-XX"},
        {"Label2_106", "XX:XX:XX"},
        {"StateDelay_Label", "State delay"},
        {"GRunTime_Label", "00000:00"},
        {"Run_Label_0", "---"},
        {"Run_Label_1", "---"},
        {"ModInf_Ver_Label", "- - -"},
    };
    LabelTexts out;
    for (const auto &[name, text] : rows)
        out.set(QString::fromLatin1(name), QString::fromLatin1(text));
    return out;
}

LabelTexts Set_Display_Value(const ReadingSnapshot &snapshot, const MeasurementContext &context) {
    LabelTexts out;
    if (!snapshot.at(u"generator_frequency").current)
        return out;
    auto value = [&](const char *key) { return snapshot.at(QLatin1String(key)).value; };
    auto text = [&](const char *key) { return snapshot.at(QLatin1String(key)).text; };
    // Held as tenths by the module: the double comes back exactly.
    auto tenths = [&](const char *key) { return qRound64(value(key).toDouble() * 10); };

    static const char *const ToNeutral[] = {"generator_voltage_l1_n", "generator_voltage_l2_n",
                                            "generator_voltage_l3_n"};
    static const char *const ToPhase[] = {"generator_voltage_l1_l2", "generator_voltage_l2_l3",
                                          "generator_voltage_l3_l1"};
    // The switch offers the other view: its caption "L-L" means phase to neutral is shown.
    const auto *phases = context.voltageSwitchCaption == LL ? ToNeutral : ToPhase;
    for (int phase = 0; phase < 3; ++phase)
        out.set(elementName("GENS_ULN_Label", phase), text(phases[phase]));

    out.set("GENS_Freq_Label", formatTenths(tenths("generator_frequency"), context.decimalPoint));
    out.set("Speed_Label", text("engine_speed"));
    out.set("Bat_Label", formatTenths(tenths("battery_voltage"), context.decimalPoint));
    out.set("D_Label", formatTenths(tenths("charger_voltage"), context.decimalPoint));

    out.set("Label2_104", text("module_date"));
    out.set("Label2_106", text("module_time"));

    // A kind of delay the module does not define leaves the state as it was: the line
    // keeps its text, and a state never read leaves it alone.
    const Reading &state = snapshot.at(u"module_state");
    if (state.current && (!state.value.isNull() || !state.text.isEmpty()))
        out.set("StateDelay_Label", state.text);

    const QString runTime = text("run_time");
    out.set("GRunTime_Label", runTime);
    out.set("Run_Label_0", runTime);
    out.set("Run_Label_1", text("starts"));

    out.set("ModInf_Ver_Label", versionText(uint16_t(tenths("version")), context.decimalPoint));
    return out;
}

LabelTexts Set_Display_Value(const QByteArray &reply, const MeasurementContext &context) {
    ReadingDecoder decoder;
    decoder.setLanguage(context.lang);
    return Set_Display_Value(decoder.decode({}, {}, &reply, nullptr), context);
}

} // namespace trv::monitor

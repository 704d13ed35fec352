#include "measurement_display.h"

#include "link/request_frame.h"
#include "link/requests.h"
#include "monitor_registers.h"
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

LabelTexts Set_Display_Value(const QByteArray &reply, const MeasurementContext &context) {
    LabelTexts out;
    const auto &block = requests::MeasurementBlock;
    if (reply.size() < block.replySize)
        return out;
    auto r = [&](int n) { return replyRegister(reply, block.start, n); };
    auto low = [&](int n) { return int(r(n) & 0xFF); };

    const int first = context.voltageSwitchCaption == LL ? reg::GensVoltLN : reg::GensVoltLL;
    for (int phase = 0; phase < 3; ++phase)
        out.set(elementName("GENS_ULN_Label", phase), formatInteger(r(first + phase)));

    out.set("GENS_Freq_Label", formatTenths(r(reg::GensFreq), context.decimalPoint));
    out.set("Speed_Label", formatInteger(r(reg::Speed)));
    out.set("Bat_Label", formatTenths(r(reg::Battery), context.decimalPoint));
    out.set("D_Label", formatTenths(r(reg::Charger), context.decimalPoint));

    out.set("Label2_104", moduleDateText(r(reg::ClockYear), r(reg::ClockMonth), r(reg::ClockDay)));
    out.set("Label2_106",
            moduleTimeText(r(reg::ClockHour), r(reg::ClockMinute), r(reg::ClockSecond)));

    if (const auto line = stateLineText(low(reg::DelayKind), low(reg::SequenceState),
                                        r(reg::StateTime), r(reg::DelayTime), context.lang))
        out.set("StateDelay_Label", *line);

    const QString runTime = runTimeText(r(reg::RunHoursHigh), r(reg::RunHoursLow),
                                        r(reg::RunMinutes), r(reg::RunSeconds));
    out.set("GRunTime_Label", runTime);
    out.set("Run_Label_0", runTime);
    out.set("Run_Label_1", formatInteger(splitValue(r(reg::StartsHigh), r(reg::StartsLow))));

    out.set("ModInf_Ver_Label", versionText(r(reg::Version), context.decimalPoint));
    return out;
}

} // namespace trv::monitor

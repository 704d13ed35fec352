#include "remote_commands.h"

#include "link/requests.h"
#include "link/serial_link.h"

namespace trv::monitor {

std::optional<int64_t> parseCounterText(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = t.toLongLong(&ok);
    return ok ? value : MaxSplitValue + 1;
}

static QString tooLarge(const BiText &field, int64_t value, int64_t max, Language lang) {
    return pick(RefuseTooLarge, lang).arg(pick(field, lang)).arg(value).arg(max);
}

static QString notANumber(const BiText &field, const QString &text, Language lang) {
    return pick(RefuseNotANumber, lang).arg(pick(field, lang), text);
}

WritePlan runTimePlan(int64_t hours, int64_t minutes, Language lang) {
    WritePlan plan;
    if (hours < 0 || hours > MaxSplitValue)
        plan.error = tooLarge(FieldRunHours, hours, MaxSplitValue, lang);
    else if (minutes < 0 || minutes > MaxRunMinutes)
        plan.error = tooLarge(FieldRunMinutes, minutes, MaxRunMinutes, lang);
    if (!plan.ok())
        return plan;
    const uint16_t r = requests::RunHoursRegister;
    plan.writes = {{r, uint16_t(hours / 10000)},
                   {uint16_t(r + 1), uint16_t(hours % 10000)},
                   {uint16_t(r + 2), uint16_t(minutes)},
                   {uint16_t(r + 3), 0}};
    return plan;
}

WritePlan runTimePlan(const QString &hoursText, const QString &minutesText, Language lang) {
    const auto hours = parseCounterText(hoursText);
    if (!hours)
        return {{}, notANumber(FieldRunHours, hoursText, lang)};
    const auto minutes = parseCounterText(minutesText);
    if (!minutes)
        return {{}, notANumber(FieldRunMinutes, minutesText, lang)};
    return runTimePlan(*hours, *minutes, lang);
}

WritePlan startsPlan(int64_t starts, Language lang) {
    WritePlan plan;
    if (starts < 0 || starts > MaxSplitValue) {
        plan.error = tooLarge(FieldStarts, starts, MaxSplitValue, lang);
        return plan;
    }
    const uint16_t r = requests::StartsRegister;
    plan.writes = {{r, uint16_t(starts / 10000)}, {uint16_t(r + 1), uint16_t(starts % 10000)}};
    return plan;
}

WritePlan startsPlan(const QString &startsText, Language lang) {
    const auto starts = parseCounterText(startsText);
    if (!starts)
        return {{}, notANumber(FieldStarts, startsText, lang)};
    return startsPlan(*starts, lang);
}

WritePlan clockPlan(const QDateTime &when, Language lang) {
    WritePlan plan;
    const QDate d = when.date();
    const QTime t = when.time();
    if (!when.isValid()) {
        plan.error = pick(RefuseBadDate, lang).arg(when.toString());
        return plan;
    }
    if (d.year() < 2000) {
        plan.error = pick(RefuseBefore2000, lang).arg(d.toString(Qt::ISODate));
        return plan;
    }
    if (d.year() - 2000 > 65535) {
        plan.error = pick(RefuseBadDate, lang).arg(d.toString(Qt::ISODate));
        return plan;
    }
    const uint16_t r = requests::ClockRegister;
    const int values[6] = {d.year() - 2000, d.month(), d.day(), t.hour(), t.minute(), t.second()};
    for (int i = 0; i < 6; ++i)
        plan.writes.append({uint16_t(r + i), uint16_t(values[i])});
    return plan;
}

QDateTime parseClockText(const QString &text) {
    return QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool sendRemoteCommand(SerialLink &link, uint8_t address, int bit) {
    return link.WriteConfig_Value(address, requests::FuncRemoteCommand, int16_t(bit),
                                  requests::RemoteCommandValue);
}

int writeChain(SerialLink &link, const QList<RegisterWrite> &writes, bool *collided,
               const std::function<bool()> &stopRequested) {
    int done = 0;
    if (collided)
        *collided = false;
    for (const RegisterWrite &w : writes) {
        if (stopRequested && stopRequested())
            break;
        if (!link.WriteConfig_Value(requests::WriteAddress, requests::FuncWriteRegister,
                                    int16_t(w.reg), w.value))
            break;
        if (!link.lastEchoIntact()) {
            if (collided)
                *collided = true;
            break;
        }
        ++done;
    }
    return done;
}

} // namespace trv::monitor

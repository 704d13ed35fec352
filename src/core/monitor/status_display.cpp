#include "status_display.h"

#include "link/request_frame.h"
#include "link/requests.h"
#include "monitor_registers.h"

namespace trv::monitor {

QString lampColourName(LampColour colour) {
    switch (colour) {
    case LampColour::White:
        return QStringLiteral("white");
    case LampColour::Red:
        return QStringLiteral("red");
    case LampColour::Green:
        return QStringLiteral("green");
    case LampColour::Yellow:
        return QStringLiteral("yellow");
    case LampColour::ButtonFace:
        return QStringLiteral("off");
    }
    return {};
}

QList<std::pair<QString, LampColour>> StatusView::lamps() const {
    QList<std::pair<QString, LampColour>> out{
        {"Test_Misc_Lamp_0", autoLamp},  {"Test_Misc_Lamp_1", manualLamp},
        {"Test_Misc_Lamp_4", stopLamp},  {"Test_Misc_Lamp_5", alarmLamp},
        {"Test_Lamp_2", gensNormalLamp}, {"Test_Lamp_3", gensLoadLamp},
    };
    for (int i = 0; i < 6; ++i)
        out.append(
            {OutputLedNames[i], outputActive[i] ? LampColour::Yellow : LampColour::ButtonFace});
    return out;
}

namespace {

// Data bytes 0..7 of the status reply start at reply byte 3; bit n is bit n % 8.
struct Bits {
    const QByteArray &reply;
    uint8_t byte(int n) const { return uint8_t(reply[3 + n / 8]); }
    uint8_t value(int n) const { return uint8_t(1u << (n % 8)); }
    bool operator()(int n) const { return byte(n) & value(n); }
};

LampColour onOff(bool on, LampColour colour) {
    return on ? colour : LampColour::White;
}

} // namespace

std::optional<StatusView> Display_Status(const QByteArray &reply, const StatusContext &context,
                                         StatusState &state) {
    if (reply.size() < 3 + 8)
        return std::nullopt;
    const Bits bits{reply};
    AlarmLists &lists = state.lists;
    StatusView view;

    // Common alarm: the lamp toggles at every read while the bit stays set, so it
    // blinks with the polling.
    if (bits(bit::CommonAlarm)) {
        view.normalLabelVisible = false;
        state.alarmLamp = state.alarmLamp == LampColour::Red ? LampColour::White : LampColour::Red;
    } else {
        view.normalLabelVisible = true;
        state.alarmLamp = LampColour::White;
    }
    view.alarmLamp = state.alarmLamp;

    const struct {
        int bit;
        const BiText &text;
        LampColour StatusView::*lamp;
    } gensRows[] = {
        {bit::GensNormal, GensNormalText, &StatusView::gensNormalLamp},
        {bit::GensOnLoad, GensLoadingText, &StatusView::gensLoadLamp},
    };
    for (const auto &row : gensRows) {
        const QString text = pick(row.text, context.lang);
        if (bits(row.bit)) {
            view.*row.lamp = LampColour::Green;
            lists.GENS_State_ITEM_ADDR(text);
        } else {
            view.*row.lamp = LampColour::White;
            lists.removeGensState(text);
        }
    }

    // The table is in application order; the mode lamps between the warnings and
    // the last shutdown row touch no list, so walking it in one go is the same.
    for (const AlarmRow &row : alarmTable()) {
        const QString text = pick(row.text, context.lang);
        if (row.list == AlarmList::Shutdown)
            lists.SHUTDOWN_DISPLAY(bits.byte(row.bit), bits.value(row.bit), text);
        else
            lists.WARN_DISPLAY(bits.byte(row.bit), bits.value(row.bit), text);
    }

    view.autoLamp = onOff(bits(bit::AutoMode), LampColour::Red);
    view.manualLamp = onOff(bits(bit::ManualMode), LampColour::Red);
    view.stopLamp = onOff(bits(bit::StopMode), LampColour::Red);

    // The emergency-stop input is a break contact: its bit set means open.
    view.emergencyStopClosed = !bits(bit::EmergencyStop);
    for (int i = 0; i < 5; ++i) {
        // Inputs 3 and 4 can serve the analogue senders; then their drawings stay hidden.
        if ((i == 2 && context.Comb_Fule_Type != 0) || (i == 3 && context.Comb_Sensor_Type != 0))
            continue;
        view.inputClosed[i] = bits(bit::Input1 + i);
    }
    for (int i = 0; i < 6; ++i)
        view.outputActive[i] = bits(bit::StartRelay + i);

    view.gensState = lists.gensState();
    view.mainsState = lists.mainsState();
    view.warnings = lists.warnings();
    view.shutdowns = lists.shutdowns();
    return view;
}

AlarmHeadings alarmsTick(const AlarmLists &lists, bool &Shutdown_Blink) {
    AlarmHeadings h;
    h.gensStateVisible = !lists.gensState().isEmpty();
    h.mainsStateVisible = !lists.mainsState().isEmpty();
    h.warningVisible = !lists.warnings().isEmpty();
    h.shutdownVisible = !lists.shutdowns().isEmpty();
    // The colours alternate whether or not the headings show.
    h.shutdownBack = Shutdown_Blink ? LampColour::White : LampColour::Red;
    h.shutdownText = Shutdown_Blink ? LampColour::Red : LampColour::White;
    Shutdown_Blink = !Shutdown_Blink;
    return h;
}

std::pair<QString, QString> pcClockTexts(const QDateTime &now) {
    return {now.toString(QStringLiteral("yyyy-MM-dd")), now.toString(QStringLiteral("HH:mm:ss"))};
}

} // namespace trv::monitor

#include "status_display.h"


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

LampColour onOff(bool on, LampColour colour) {
    return on ? colour : LampColour::White;
}

} // namespace

std::optional<StatusView> Display_Status(const ReadingSnapshot &snapshot,
                                         const StatusContext &context, StatusState &state) {
    if (!snapshot.at(u"mode").current)
        return std::nullopt;
    auto on = [&](QAnyStringView key) { return snapshot.at(key).value.toBool(); };
    AlarmLists &lists = state.lists;
    StatusView view;

    // Common alarm: the lamp toggles at every read while the bit stays set, so it
    // blinks with the polling.
    if (on(u"common_alarm")) {
        view.normalLabelVisible = false;
        state.alarmLamp = state.alarmLamp == LampColour::Red ? LampColour::White : LampColour::Red;
    } else {
        view.normalLabelVisible = true;
        state.alarmLamp = LampColour::White;
    }
    view.alarmLamp = state.alarmLamp;

    const struct {
        const char16_t *key;
        const BiText &text;
        LampColour StatusView::*lamp;
    } gensRows[] = {
        {u"generator_normal", GensNormalText, &StatusView::gensNormalLamp},
        {u"generator_on_load", GensLoadingText, &StatusView::gensLoadLamp},
    };
    for (const auto &row : gensRows) {
        const QString text = pick(row.text, context.lang);
        if (on(row.key)) {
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
        // The lists take the alarm's bit as a byte and the value of the bit in it.
        const uint8_t set = on(alarmKeyOfBit(row.bit)) ? 1 : 0;
        if (row.list == AlarmList::Shutdown)
            lists.SHUTDOWN_DISPLAY(set, 1, text);
        else
            lists.WARN_DISPLAY(set, 1, text);
    }

    view.autoLamp = onOff(on(u"mode_auto"), LampColour::Red);
    view.manualLamp = onOff(on(u"mode_manual"), LampColour::Red);
    view.stopLamp = onOff(on(u"mode_stop"), LampColour::Red);

    // The emergency-stop input is a break contact: its bit set means open.
    view.emergencyStopClosed = !on(u"emergency_stop_open");
    static const char16_t *const Inputs[] = {u"input_1", u"input_2", u"input_3", u"input_4",
                                             u"input_5"};
    for (int i = 0; i < 5; ++i) {
        // Inputs 3 and 4 can serve the analogue senders; then their drawings stay hidden.
        if ((i == 2 && context.Comb_Fule_Type != 0) || (i == 3 && context.Comb_Sensor_Type != 0))
            continue;
        view.inputClosed[i] = on(Inputs[i]);
    }
    static const char16_t *const Outputs[] = {u"start_relay", u"fuel_relay", u"output_1",
                                              u"output_2",    u"output_3",   u"output_4"};
    for (int i = 0; i < 6; ++i)
        view.outputActive[i] = on(Outputs[i]);

    view.gensState = lists.gensState();
    view.mainsState = lists.mainsState();
    view.warnings = lists.warnings();
    view.shutdowns = lists.shutdowns();
    return view;
}

std::optional<StatusView> Display_Status(const QByteArray &reply, const StatusContext &context,
                                         StatusState &state) {
    ReadingDecoder decoder;
    decoder.setLanguage(context.lang);
    return Display_Status(decoder.decode({}, {}, nullptr, &reply), context, state);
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

#include "reading_text.h"

#include "app/texts.h"
#include "monitor_texts.h"

namespace trv::monitor {

namespace {

constexpr BiText ClosedText{"closed", "闭合"};
constexpr BiText OpenText{"open", "断开"};
constexpr BiText NoneText{"none", "无"};
constexpr BiText ModuleTimeText{"Module clock", "模块时钟"};

QString tr(const char *key, Language lang) {
    return app::tx(key, lang).trimmed();
}

QString withUnit(const ReadingSnapshot &s, const char *key) {
    const Reading &r = s.at(key);
    if (!r.current)
        return QStringLiteral("-");
    const QString unit = QString::fromLatin1(readingSchema()[size_t(readingIndex(key))].unit);
    return unit.isEmpty() ? r.text : r.text + u' ' + unit;
}

// "generator_voltage_l1_l2" -> "L1-L2"
QString phaseName(const QString &key) {
    const QStringList parts = key.split(u'_').mid(2);
    return parts.join(u'-').toUpper();
}

} // namespace

QStringList voltageKeys(const ReadingTextLayout &layout) {
    const QStringList ln{"generator_voltage_l1_n", "generator_voltage_l2_n",
                         "generator_voltage_l3_n"};
    const QStringList ll{"generator_voltage_l1_l2", "generator_voltage_l2_l3",
                         "generator_voltage_l3_l1"};
    switch (layout.acSystem) {
    case 1: // two phases and neutral: one voltage between the phases
        return layout.lineToLine ? ll.mid(0, 1) : ln.mid(0, 2);
    case 2: // one phase and neutral: nothing between phases
        return ln.mid(0, 1);
    case 3: // no neutral: only the voltages between phases exist
        return ll;
    default:
        return layout.lineToLine ? ll : ln;
    }
}

QStringList readingTextBlock(const ReadingSnapshot &s, const ReadingTextLayout &layout) {
    const Language lang = layout.lang;
    QList<std::pair<QString, QString>> rows;
    const auto add = [&](const QString &caption, const QString &value) {
        rows.append({caption, value});
    };

    QStringList volts;
    for (const QString &key : voltageKeys(layout))
        volts << phaseName(key) + u' ' + withUnit(s, qPrintable(key));
    volts << withUnit(s, "generator_frequency");
    add(tr("FrmMain.Volt_Frame", lang), volts.join(QStringLiteral("   ")));
    add(tr("FrmMain.Test_Misc_Label_6", lang), withUnit(s, "engine_speed"));
    add(tr("FrmMain.Test_Misc_Label_7", lang), withUnit(s, "battery_voltage"));
    add(tr("FrmMain.Test_Misc_Label_8", lang), withUnit(s, "charger_voltage"));
    add(tr("FrmMain.Test_Misc_Label_9", lang), s.at("run_time").text);
    add(tr("FrmMain.EngRun_Starts_Label", lang), s.at("starts").text);
    add(tr("FrmMain.StateName_Label", lang), s.at("module_state").text);
    add(tr("FrmMain.Mode_Frame", lang), s.at("mode").text);

    // "Digital input 1: High temp input": the page's caption with the function the
    // module is configured for, as the page shows it after the caption read.
    const auto functionCaption = [&](const QString &name) {
        QString caption = tr(qPrintable(QStringLiteral("FrmMain.") + name), lang);
        const QString function = layout.captions.value(name).trimmed();
        if (!function.isEmpty())
            caption += (lang == Language::Chinese ? QStringLiteral("：") : QStringLiteral(": ")) +
                       function;
        return caption;
    };
    const auto contact = [&](const char *key) {
        const Reading &r = s.at(key);
        if (!r.current)
            return QStringLiteral("-");
        return pick(r.value.toBool() ? ClosedText : OpenText, lang);
    };
    const auto relay = [&](const char *key) {
        const Reading &r = s.at(key);
        return r.current ? r.text : QStringLiteral("-");
    };
    // The emergency stop's flag says "open"; its caption is the input.
    {
        const Reading &r = s.at("emergency_stop_open");
        add(tr("FrmMain.Input_Label_7", lang),
            r.current ? pick(r.value.toBool() ? OpenText : ClosedText, lang) : QStringLiteral("-"));
    }
    for (int i = 1; i <= 5; ++i) {
        if (!layout.inputShown[size_t(i - 1)])
            continue;
        const QString name = elementName("Input_Label", i);
        const QString caption = functionCaption(name);
        add(caption, contact(qPrintable(QStringLiteral("input_%1").arg(i))));
    }
    add(tr("FrmMain.Label57_4", lang), relay("start_relay"));
    add(tr("FrmMain.Label57_5", lang), relay("fuel_relay"));
    for (int i = 1; i <= 4; ++i) {
        const QString name = elementName("Out_Label", i);
        const QString caption = functionCaption(name);
        add(caption, relay(qPrintable(QStringLiteral("output_%1").arg(i))));
    }

    const auto alarms = [&](AlarmList list) {
        QStringList texts;
        for (const QString &key : s.alarmKeys(list))
            texts << s.at(key).text;
        return texts.isEmpty() ? pick(NoneText, lang) : texts.join(QStringLiteral(", "));
    };
    add(tr("FrmMain.SHUTDOWN_Label_0..1", lang), alarms(AlarmList::Shutdown));
    add(tr("FrmMain.WARN_Label_0..1", lang), alarms(AlarmList::Warning));
    add(pick(ModuleTimeText, lang), s.at("module_date").text + u' ' + s.at("module_time").text);
    add(tr("FrmMain.ModInf_Frame", lang), s.at("version").text);

    // Chinese captions take two columns a character on a terminal.
    const auto width = [](const QString &text) {
        int w = 0;
        for (QChar c : text)
            w += c.unicode() >= 0x1100 ? 2 : 1;
        return w;
    };
    int column = 0;
    for (const auto &[caption, value] : rows)
        column = std::max(column, width(caption));
    QStringList lines;
    for (const auto &[caption, value] : rows)
        lines << caption + QString(column - width(caption) + 2, u' ') + value;
    return lines;
}

} // namespace trv::monitor

#include "parameter_display.h"

#include "app/texts.h"
#include "config_image.h"
#include "editing/option_lists.h"
#include "editing/value_display.h"
#include "text_codec.h"

#include <array>

namespace trv {
namespace {

using P = ParameterPage;

// The "Input n" and "Output n" captions of the Inputs/Outputs page, with their
// column captions "Function", "Active" and "Delay".
constexpr const char *Function = "FrmMain.Label2_5";
constexpr const char *Active = "FrmMain.Label2_6";
constexpr const char *Delay = "FrmMain.Label2_7";
constexpr const char *OutFunction = "FrmMain.Label2_13";

constexpr ParameterCaption Captions[] = {
    // Module
    {71, P::Module, "FrmMain.Frame2_101", nullptr, 0},
    {70, P::Module, "FrmMain.Frame1", nullptr, 0},
    {99, P::Module, "FrmMain.Frame3", nullptr, 0},
    // Misc
    {74, P::Misc, "FrmMain.Frame9", nullptr, 0},
    {76, P::Misc, "FrmMain.Gen_FDis_Title", nullptr, 0},
    {75, P::Misc, "FrmMain.Gen_MagDis_Title", nullptr, 0},
    {77, P::Misc, "FrmMain.Gen_OPDis_Title", nullptr, 0},
    {8, P::Misc, "FrmMain.Label2_69", nullptr, 0},
    {21, P::Misc, "FrmMain.Label2_121", "FrmMain.Label2_70", 0},
    {20, P::Misc, "FrmMain.Label2_62", "FrmMain.Label2_63", 0},
    {80, P::Misc, "FrmMain.Label2_66", nullptr, 0},
    {72, P::Misc, "FrmMain.Label2_19", nullptr, 0},
    // Inputs/Outputs: inputs 1..5 by row, then the outputs, then the two
    // "Inhibit STOP" boxes of the (hidden) analogue inputs.
    {58, P::InputsOutputs, "FrmMain.DIn_No_Label_0", Function, 0},
    {34, P::InputsOutputs, "FrmMain.DIn_No_Label_0", Active, 0},
    {59, P::InputsOutputs, "FrmMain.DIn_No_Label_0", Delay, 0},
    {60, P::InputsOutputs, "FrmMain.DIn_No_Label_1", Function, 0},
    {35, P::InputsOutputs, "FrmMain.DIn_No_Label_1", Active, 0},
    {61, P::InputsOutputs, "FrmMain.DIn_No_Label_1", Delay, 0},
    {62, P::InputsOutputs, "FrmMain.DIn_No_Label_2", Function, 0},
    {36, P::InputsOutputs, "FrmMain.DIn_No_Label_2", Active, 0},
    {63, P::InputsOutputs, "FrmMain.DIn_No_Label_2", Delay, 0},
    {0, P::InputsOutputs, "FrmMain.DIn_No_Label_3", Function, 0},
    {56, P::InputsOutputs, "FrmMain.DIn_No_Label_3", Active, 0},
    {1, P::InputsOutputs, "FrmMain.DIn_No_Label_3", Delay, 0},
    {2, P::InputsOutputs, "FrmMain.DIn_No_Label_4", Function, 0},
    {57, P::InputsOutputs, "FrmMain.DIn_No_Label_4", Active, 0},
    {3, P::InputsOutputs, "FrmMain.DIn_No_Label_4", Delay, 0},
    {52, P::InputsOutputs, "FrmMain.Label2_8", OutFunction, 0},
    {53, P::InputsOutputs, "FrmMain.Label2_9", OutFunction, 0},
    {54, P::InputsOutputs, "FrmMain.Label2_10", OutFunction, 0},
    {55, P::InputsOutputs, "FrmMain.Label2_11", OutFunction, 0},
    {68, P::InputsOutputs, "param.inhibitTemperature", nullptr, 0},
    {69, P::InputsOutputs, "param.inhibitOilPressure", nullptr, 0},
    // Timers: start timers, then load/stopping timers
    {6, P::Timers, "FrmMain.Start_Timer_Label_2", nullptr, 0},
    {9, P::Timers, "FrmMain.Start_Timer_Label_3", nullptr, 0},
    {10, P::Timers, "FrmMain.Start_Timer_Label_4", nullptr, 0},
    {11, P::Timers, "FrmMain.Start_Timer_Label_5", nullptr, 0},
    {12, P::Timers, "FrmMain.Start_Timer_Label_6", nullptr, 0},
    {13, P::Timers, "FrmMain.Start_Timer_Label_7", nullptr, 0},
    {14, P::Timers, "FrmMain.Start_Timer_Label_8", nullptr, 0},
    {5, P::Timers, "FrmMain.Label2_159", nullptr, 0},
    {7, P::Timers, "FrmMain.Load_Timer_Label_0", nullptr, 0},
    {15, P::Timers, "FrmMain.Load_Timer_Label_1", nullptr, 0},
    {16, P::Timers, "FrmMain.Load_Timer_Label_2", nullptr, 0},
    {17, P::Timers, "FrmMain.Load_Timer_Label_3", nullptr, 0},
    {18, P::Timers, "FrmMain.Load_Timer_Label_4", nullptr, 0},
    {22, P::Timers, "FrmMain.Load_Timer_Label_5", nullptr, 0},
    {32, P::Timers, "FrmMain.Load_Timer_Label_6", nullptr, 0},
    {19, P::Timers, "FrmMain.Load_Timer_Label_9", nullptr, 0},
    // Threshold
    {23, P::Threshold, "FrmMain.Hard_Threshold_Label_0", nullptr, 0},
    {24, P::Threshold, "FrmMain.Hard_Threshold_Label_1", nullptr, 0},
    {28, P::Threshold, "FrmMain.Hard_Threshold_Label_2", nullptr, 0},
    {27, P::Threshold, "FrmMain.Hard_Threshold_Label_3", nullptr, 0},
    {26, P::Threshold, "FrmMain.Hard_Threshold_Label_4", nullptr, 0},
    {25, P::Threshold, "FrmMain.Hard_Threshold_Label_5", nullptr, 0},
    {40, P::Threshold, "FrmMain.Hard_Threshold_Label_8", nullptr, 0},
    {41, P::Threshold, "FrmMain.Hard_Threshold_Label_9", nullptr, 0},
    {39, P::Threshold, "FrmMain.Hard_Threshold_Label_10", nullptr, 0},
    // Scheduler
    {37, P::Scheduler, "FrmMain.Frame2_92", nullptr, 0},
    {38, P::Scheduler, "FrmMain.Check5_5", nullptr, 0},
    {64, P::Scheduler, "param.startType", nullptr, 0},
    {66, P::Scheduler, "FrmMain.Label2_14", nullptr, 0},
    {65, P::Scheduler, "FrmMain.Label2_15", nullptr, 0},
    {67, P::Scheduler, "FrmMain.Label2_16", nullptr, 0},
    {78, P::Scheduler, "FrmMain.Label2_17", nullptr, 0},
    {79, P::Scheduler, "FrmMain.Label2_97", nullptr, 0},
    // SMS
    {106, P::Sms, "FrmMain.hide_Check_3", nullptr, 0},
    {107, P::Sms, "param.phoneEnabled", nullptr, 1},
    {108, P::Sms, "param.phone", nullptr, 1},
    {118, P::Sms, "param.phoneEnabled", nullptr, 2},
    {119, P::Sms, "param.phone", nullptr, 2},
    {129, P::Sms, "param.phoneEnabled", nullptr, 3},
    {130, P::Sms, "param.phone", nullptr, 3},
    {140, P::Sms, "param.phoneEnabled", nullptr, 4},
    {141, P::Sms, "param.phone", nullptr, 4},
    {151, P::Sms, "param.phoneEnabled", nullptr, 5},
    {152, P::Sms, "param.phone", nullptr, 5},
    {163, P::Sms, "FrmMain.Frame2_49", nullptr, 0},
    {162, P::Sms, "param.descriptionLength", nullptr, 0},
    // Speed Control
    {33, P::SpeedControl, "FrmMain.Label2_40", nullptr, 0},
    {81, P::SpeedControl, "FrmMain.Label2_26", nullptr, 0},
    {82, P::SpeedControl, "FrmMain.Label2_27", nullptr, 0},
    {83, P::SpeedControl, "FrmMain.Label2_28", nullptr, 0},
    {42, P::SpeedControl, "FrmMain.Label2_29", nullptr, 0},
    {43, P::SpeedControl, "FrmMain.Label2_30", nullptr, 0},
    {44, P::SpeedControl, "FrmMain.Label2_39", nullptr, 0},
    {45, P::SpeedControl, "FrmMain.Label2_41", nullptr, 0},
    {46, P::SpeedControl, "FrmMain.Label2_42", nullptr, 0},
    {47, P::SpeedControl, "FrmMain.Label2_43", nullptr, 0},
    {48, P::SpeedControl, "FrmMain.Label2_44", nullptr, 0},
    {49, P::SpeedControl, "FrmMain.Label2_45", nullptr, 0},
    {50, P::SpeedControl, "FrmMain.Label2_46", nullptr, 0},
    {51, P::SpeedControl, "FrmMain.Label2_47", nullptr, 0},
    // 60HZ: speed control, then thresholds. The page's English caption of 514
    // repeats "Engine Under Speed"; a comparison needs a caption of its own, the sheet
    // keeps the page's.
    {508, P::SixtyHz, "FrmMain.Label2_174", nullptr, 0},
    {511, P::SixtyHz, "FrmMain.Label2_173", nullptr, 0},
    {512, P::SixtyHz, "FrmMain.Label2_172", nullptr, 0},
    {513, P::SixtyHz, "FrmMain.Label2_171", nullptr, 0},
    {509, P::SixtyHz, "FrmMain.Label2_170", nullptr, 0},
    {510, P::SixtyHz, "FrmMain.Label2_169", nullptr, 0},
    {500, P::SixtyHz, "FrmMain.Label2_168", nullptr, 0},
    {501, P::SixtyHz, "FrmMain.Label2_167", nullptr, 0},
    {502, P::SixtyHz, "FrmMain.Label2_166", nullptr, 0},
    {503, P::SixtyHz, "FrmMain.Label2_165", nullptr, 0},
    {504, P::SixtyHz, "FrmMain.Label2_164", nullptr, 0},
    {505, P::SixtyHz, "FrmMain.Label2_163", nullptr, 0},
    {506, P::SixtyHz, "FrmMain.Label2_162", nullptr, 0},
    {507, P::SixtyHz, "FrmMain.Label2_161", nullptr, 0},
    {514, P::SixtyHz, "param.startSuccessSpeed", nullptr, 0, "FrmMain.Label2_178"},
    {517, P::SixtyHz, "FrmMain.Label2_225", nullptr, 0},
    {518, P::SixtyHz, "FrmMain.Label2_226", nullptr, 0},
    {519, P::SixtyHz, "FrmMain.Label2_227", nullptr, 0},
    {520, P::SixtyHz, "FrmMain.Label2_228", nullptr, 0},
    {516, P::SixtyHz, "FrmMain.Label2_229", nullptr, 0},
    {515, P::SixtyHz, "FrmMain.Label2_230", nullptr, 0},
};

constexpr std::array<const char *, 9> PageKeys{
    "FrmMain.SSTab2.tab0", "FrmMain.SSTab2.tab1", "FrmMain.SSTab2.tab2",
    "FrmMain.SSTab2.tab3", "FrmMain.SSTab2.tab4", "FrmMain.SSTab2.tab6",
    "FrmMain.SSTab2.tab7", "FrmMain.SSTab2.tab8", "FrmMain.SSTab2.tab10",
};

// Every written row has exactly one caption.
constexpr bool captionsCoverTheTable() {
    int rows = 0;
    for (const ParameterCaption &c : Captions) {
        int seen = 0;
        for (const ParameterCaption &d : Captions)
            seen += d.number == c.number;
        if (seen != 1)
            return false;
        ++rows;
    }
    // 156 registers of the main range: 87 numeric rows and 6 text runs of 69; then 21.
    return rows == 87 + 6 + 21;
}
static_assert(captionsCoverTheTable());

QString tr(const char *key, Language lang) {
    return app::withoutMnemonic(app::tx(key, lang)).trimmed();
}

QString rawText(uint16_t raw) {
    return QString::number(raw);
}

DisplayValue invalid(uint16_t raw) {
    return {rawText(raw), {}, false};
}

DisplayValue listEntry(const char *control, int position, uint16_t raw, Language lang) {
    const editing::OptionListFill *fill = editing::optionListFill(QString::fromLatin1(control));
    if (!fill)
        return invalid(raw);
    const QStringList entries = editing::vocabulary(fill->vocabulary, lang);
    if (position < 0 || position >= entries.size())
        return invalid(raw);
    return {entries[position].trimmed(), {}};
}

DisplayValue optionCaption(const ParameterRow &row, int index, uint16_t raw, Language lang) {
    const QStringList controls = controlsOf(row);
    if (index < 0 || index >= controls.size())
        return invalid(raw);
    return {tr(qPrintable(QStringLiteral("FrmMain.") + controls[index]), lang), {}};
}

DisplayValue numeric(const ParameterRow &row, uint16_t raw, Language lang) {
    const QStringList controls = controlsOf(row);
    const bool inRange = raw >= row.min && raw <= row.max;
    switch (row.kind) {
    case ParamKind::Slider: {
        if (!inRange)
            return invalid(raw);
        const editing::SliderCaption *c = editing::sliderCaption(controls[0]);
        if (!c)
            return {rawText(raw), {}};
        return {editing::displayText(c->display, raw, {}), QString::fromLatin1(c->unit).trimmed()};
    }
    case ParamKind::List:
        return listEntry(row.controls, raw, raw, lang);
    case ParamKind::Flag:
        switch (raw) {
        case 0:
            return {tr("value.off", lang), {}};
        case 1:
            return {tr("value.on", lang), {}};
        case 2:
            return {tr("value.grey", lang), {}};
        default:
            return invalid(raw);
        }
    case ParamKind::NumberBox:
        return {rawText(raw), {}, inRange};
    default:
        break;
    }
    switch (row.coding) {
    case Coding::Poles: {
        const int poles = raw == 0 ? 4 : raw; // as the spinner takes it
        if (poles < row.min || poles > row.max)
            return invalid(raw);
        return {QString::number(poles), {}};
    }
    case Coding::DayOfMonth:
        return listEntry(row.controls, raw - 1, raw, lang);
    case Coding::StartType:
    case Coding::PowerOnMode:
        return optionCaption(row, raw, raw, lang);
    case Coding::ModuleType:
        // Bit 0 selects the option; any value decodes.
        return optionCaption(row, raw & 1 ? 1 : 0, raw, lang);
    case Coding::ModuleAddress:
        return inRange ? DisplayValue{rawText(raw), {}} : invalid(raw);
    case Coding::CrankDisconnect: {
        if (raw >= CrankDisconnectCodes.size())
            return invalid(raw);
        QStringList on;
        for (int i = 0; i < 3; ++i)
            if (CrankDisconnectCodes[raw][size_t(i)])
                on << tr(qPrintable(QStringLiteral("FrmMain.") + controls[i]), lang);
        return {on.join(QStringLiteral(" + ")), {}};
    }
    case Coding::DescriptionLength:
        return {rawText(raw), {}, raw <= DescriptionMaxLength};
    default:
        return invalid(raw);
    }
}

} // namespace

std::span<const ParameterCaption> parameterCaptions() {
    return Captions;
}

const ParameterCaption *parameterCaption(int number) {
    for (const ParameterCaption &c : Captions)
        if (c.number == number)
            return &c;
    return nullptr;
}

QString pageTitle(ParameterPage page, Language lang) {
    return tr(PageKeys[size_t(page)], lang);
}

QString captionText(const ParameterCaption &caption, Language lang) {
    QString text = tr(caption.key, lang);
    if (caption.arg)
        text = text.arg(caption.arg);
    if (caption.detail)
        text += (lang == Language::Chinese ? QStringLiteral("：") : QStringLiteral(": ")) +
                tr(caption.detail, lang);
    return text;
}

QString pageCaptionText(const ParameterCaption &caption, Language lang) {
    if (!caption.pageKey)
        return captionText(caption, lang);
    return tr(caption.pageKey, lang);
}

QString DisplayValue::joined() const {
    QString out = text;
    if (!unit.isEmpty())
        out += u' ' + unit;
    if (!rawNote.isEmpty())
        out += u' ' + rawNote;
    return out;
}

QString valueRangeText(const ParameterRow &row, Language lang) {
    const bool ranged = row.kind == ParamKind::Slider || row.kind == ParamKind::NumberBox ||
                        row.coding == Coding::Poles || row.coding == Coding::ModuleAddress;
    if (!ranged)
        return {};
    QByteArray image = emptyConfigImage();
    setImageWord(image, row.offset, uint16_t(row.min));
    const DisplayValue low = displayValue(row, image, lang);
    setImageWord(image, row.offset, uint16_t(row.max));
    const DisplayValue high = displayValue(row, image, lang);
    if (!low.valid || !high.valid)
        return {};
    QString text = low.text + QStringLiteral(" … ") + high.text;
    if (!high.unit.isEmpty())
        text += u' ' + high.unit;
    return text;
}

QList<uint16_t> rowRegisters(const ParameterRow &row, const QByteArray &image) {
    QList<uint16_t> out;
    for (int i = 0; i < row.registers; ++i)
        out << imageWord(image, row.offset + 2 * i);
    return out;
}

DisplayValue displayValue(const ParameterRow &row, const QByteArray &image, Language lang) {
    if (row.kind == ParamKind::Text) {
        QString text;
        QByteArray full = image;
        if (full.size() < ConfigImageSize)
            full.append(QByteArray(ConfigImageSize - full.size(), '\0'));
        if (row.coding == Coding::PhoneNumber)
            ReadValue(text, full, 2 * row.number, PhoneNumberMaxLength, MainFirstOffset);
        else
            ReadValueDes(text, full, 2 * row.number, 2 * DescriptionRegisters, MainFirstOffset,
                         lang);
        return {text, {}};
    }
    return numeric(row, imageWord(image, row.offset), lang);
}

} // namespace trv

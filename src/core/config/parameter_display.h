#pragma once

#include "base/language.h"
#include "parameter_table.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <span>

// How a parameter reads to a person: its page, its caption and its value in the
// form the editing pages show it. Compare, verification and reports all use it.
namespace trv {

// The pages of " Edit Config " that hold parameters, in tab order.
enum class ParameterPage {
    Module,
    Misc,
    InputsOutputs,
    Timers,
    Threshold,
    Scheduler,
    Sms,
    SpeedControl,
    SixtyHz
};

// One parameter as a person sees it: a row of the parameter table (a text run is
// one parameter) with the page it lies on and the text keys of its caption.
struct ParameterCaption {
    int number; // first parameter of the row
    ParameterPage page;
    const char *key;    // caption text key
    const char *detail; // second part ("Input 4" + "Function"), or nullptr
    int arg;            // %1 of the caption (telephone numbers), or 0
    // The caption the page shows, where it is not key: two rows of a page can read alike,
    // which a sheet tells apart by number but a comparison line cannot.
    const char *pageKey = nullptr;
};

// Every parameter that is written, once, in the order of the pages and, within a
// page, in the order of its controls.
std::span<const ParameterCaption> parameterCaptions();
const ParameterCaption *parameterCaption(int number);

QString pageTitle(ParameterPage page, Language lang);
QString captionText(const ParameterCaption &caption, Language lang);
// The caption as the editing page shows it: the report's caption.
QString pageCaptionText(const ParameterCaption &caption, Language lang);

// A value in display form: text and unit apart, so tables can put them in columns.
struct DisplayValue {
    DisplayValue() = default;
    DisplayValue(QString t, QString u = {}, bool v = true)
        : text(std::move(t)), unit(std::move(u)), valid(v) {}

    QString text;
    QString unit;
    bool valid = true; // false: a raw value the control cannot take (text shows it raw)
    // The raw registers, when a comparison must show why two equal-looking values differ.
    QString rawNote;
    // Text, unit and raw note as one string.
    QString joined() const;
};

// The value of row as the configuration image holds it, displayed as its control
// would show it; a raw value the control cannot take is shown as the number.
DisplayValue displayValue(const ParameterRow &row, const QByteArray &image, Language lang);

// What the editor accepts for row, in display form ("0 … 6000 r/min"); empty where the
// choice is a list or a set of boxes rather than a range.
QString valueRangeText(const ParameterRow &row, Language lang);

// The raw registers of row in image.
QList<uint16_t> rowRegisters(const ParameterRow &row, const QByteArray &image);

} // namespace trv

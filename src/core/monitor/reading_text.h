#pragma once

#include "label_texts.h"
#include "reading_schema.h"

#include <QStringList>

// A tick's readings as a block of lines for people: the captions of the Remote supervision
// page, the inputs and outputs under their configured functions, alarms in words, the
// voltages of the phases the AC system has, in the view chosen.
namespace trv::monitor {

struct ReadingTextLayout {
    Language lang = Language::English;
    // The module's AC system code (0 3 phase 4 wire, 1 2 phase 3 wire, 2 single phase,
    // 3 3 phase 3 wire); -1 unknown, shown as three phases.
    int acSystem = -1;
    // Phase to phase instead of phase to neutral, where the system has both.
    bool lineToLine = false;
    // Input_Label_1..5 and Out_Label_1..4 as the caption read set them; the page's own
    // captions where absent.
    LabelTexts captions;
    // Inputs 3 and 4 serve the analogue senders on some modules: not shown then.
    std::array<bool, 5> inputShown{true, true, true, true, true};
};

// The voltage keys shown for a layout, in page order.
QStringList voltageKeys(const ReadingTextLayout &layout);

// One block, one "Caption   value" line each, the captions padded to one column.
QStringList readingTextBlock(const ReadingSnapshot &snapshot, const ReadingTextLayout &layout);

} // namespace trv::monitor

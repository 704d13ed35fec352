#include "caption_display.h"

#include "link/request_frame.h"
#include "link/requests.h"
#include "monitor_registers.h"

namespace trv::monitor {

static QString captionOf(std::span<const BiText> table, uint16_t code, Language lang) {
    return code < table.size() ? pick(table[code], lang) : QString();
}

QString Display_InputConfig(uint16_t InVal, Language lang) {
    return captionOf(inputCaptions(), InVal, lang);
}

QString outConfig(uint16_t outVal, Language lang) {
    return captionOf(outputCaptions(), outVal, lang);
}

LabelTexts Set_Display_Caption(const QByteArray &reply, Language lang, VoltageColumn &column) {
    LabelTexts out;
    const auto &block = requests::CaptionBlock;
    if (reply.size() < block.replySize)
        return out;
    auto low = [&](int n) { return uint16_t(replyRegister(reply, block.start, n) & 0xFF); };

    for (int i = 0; i < 4; ++i)
        out.set(elementName("Out_Label", i + 1), outConfig(low(reg::OutputFunction[i]), lang));
    for (int i = 0; i < 5; ++i)
        out.set(elementName("Input_Label", i + 1),
                Display_InputConfig(low(reg::InputFunction[i]), lang));
    column.applyAcSystem(low(reg::AcSystem));
    return out;
}

} // namespace trv::monitor

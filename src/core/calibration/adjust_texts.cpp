#include "adjust_texts.h"

namespace trv::calibration {

namespace {

constexpr BiText WarnTitle{"Warn", "警告"};
constexpr BiText ZeroReadingText{"voltage can't be 0!", "电压不能为0！"};
constexpr BiText OutOfRangeText{"The error margin is too big,Can't adjust!",
                                "误差太大，不能整定！"};

} // namespace

QString warnTitle(Language lang) {
    return pick(WarnTitle, lang);
}

QString refusalText(Refusal refusal, Language lang) {
    switch (refusal) {
    case Refusal::None:
        return {};
    case Refusal::ZeroReading:
        return pick(ZeroReadingText, lang);
    case Refusal::OutOfRange:
        return pick(OutOfRangeText, lang);
    }
    return {};
}

} // namespace trv::calibration

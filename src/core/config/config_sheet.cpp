#include "config_sheet.h"

namespace trv {

QList<SheetGroup> configSheet(const QByteArray &image, const Coverage &coverage, Language lang) {
    QList<SheetGroup> groups;
    for (const ParameterCaption &c : parameterCaptions()) {
        if (groups.isEmpty() || groups.last().page != c.page)
            groups << SheetGroup{c.page, pageTitle(c.page, lang), {}};
        const ParameterRow &row = *parameterRow(c.number);
        const bool carried = coverage.carries(c.number);
        groups.last().rows << SheetRow{c.number, pageCaptionText(c, lang),
                                       carried ? displayValue(row, image, lang) : DisplayValue{},
                                       carried};
    }
    return groups;
}

} // namespace trv

#pragma once

#include "config_diff.h"
#include "base/language.h"
#include "parameter_display.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A whole configuration as a readable sheet: every parameter grouped by the page
// it lies on, with caption, value and unit, for reports.
namespace trv {

struct SheetRow {
    int parameter;
    QString caption;
    DisplayValue value;
    bool carried = true; // false: the source does not hold it (an older module)
};

struct SheetGroup {
    ParameterPage page;
    QString title;
    QList<SheetRow> rows;
};

QList<SheetGroup> configSheet(const QByteArray &image, const Coverage &coverage, Language lang);

} // namespace trv

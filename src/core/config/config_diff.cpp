#include "config_diff.h"

#include "app/texts.h"
#include "config_image.h"
#include "config_transfer.h"

#include <algorithm>

namespace trv {

bool Coverage::carries(int parameter) const {
    if (parameter >= SixtyHzFirstParameter)
        return sixtyHz;
    return parameter >= 0 && parameter <= lastMain;
}

Coverage Coverage::ofModule(int16_t version) {
    if (hasShortConfiguration(version))
        return {169, false};
    return {};
}

int ConfigDiff::differingCount() const {
    return int(std::count_if(rows.begin(), rows.end(), [](const auto &r) { return r.differs; }));
}

int ConfigDiff::differingRegisters() const {
    int n = 0;
    for (const ConfigDiffRow &r : rows)
        n += r.differingRegisters;
    return n;
}

int ConfigDiff::comparedRegisters() const {
    int n = 0;
    for (const ConfigDiffRow &r : rows)
        n += r.comparedRegisters;
    return n;
}

int ConfigDiff::uncomparedRegisters() const {
    int n = 0;
    for (const ConfigDiffRow &r : rows)
        n += int(r.rawA.size()) - r.comparedRegisters;
    return n;
}

QList<ConfigDiffRow> ConfigDiff::differing() const {
    QList<ConfigDiffRow> out;
    for (const ConfigDiffRow &r : rows)
        if (r.differs)
            out << r;
    return out;
}

QList<ConfigDiffRow> ConfigDiff::differingFirst() const {
    QList<ConfigDiffRow> out = differing();
    for (const ConfigDiffRow &r : rows)
        if (!r.differs)
            out << r;
    return out;
}

namespace {

QString rawList(const QList<uint16_t> &raw) {
    QStringList parts;
    for (uint16_t v : raw)
        parts << QString::number(v);
    return QStringLiteral("[%1]").arg(parts.join(u' '));
}

} // namespace

ConfigDiff diffConfigs(const QByteArray &a, const Coverage &coverA, const QByteArray &b,
                       const Coverage &coverB, Language lang) {
    ConfigDiff diff;
    for (const ParameterCaption &c : parameterCaptions()) {
        const ParameterRow &row = *parameterRow(c.number);
        ConfigDiffRow d;
        d.parameter = c.number;
        d.page = c.page;
        d.pageTitle = pageTitle(c.page, lang);
        d.caption = captionText(c, lang);
        d.rawA = rowRegisters(row, a);
        d.rawB = rowRegisters(row, b);
        for (int i = 0; i < row.registers; ++i) {
            const int n = row.number + i;
            if (!coverA.carries(n) || !coverB.carries(n))
                continue;
            ++d.comparedRegisters;
            if (d.rawA[i] != d.rawB[i])
                ++d.differingRegisters;
        }
        d.compared = d.comparedRegisters > 0;
        d.differs = d.differingRegisters > 0;
        d.heldA = coverA.carries(row.number);
        d.heldB = coverB.carries(row.number);
        d.a = d.heldA ? displayValue(row, a, lang) : DisplayValue{};
        d.b = d.heldB ? displayValue(row, b, lang) : DisplayValue{};
        if (d.differs && d.a.joined() == d.b.joined()) {
            d.a.rawNote = rawList(d.rawA);
            d.b.rawNote = rawList(d.rawB);
        }
        diff.rows << d;
    }
    return diff;
}

QList<RegisterDifference> registerDifferences(const QByteArray &a, const Coverage &coverA,
                                              const QByteArray &b, const Coverage &coverB,
                                              const ConfigDiff &byMeaning) {
    QList<RegisterDifference> out;
    for (const ParameterRow &row : parameterTable()) {
        if (row.kind == ParamKind::Reserved)
            continue;
        const auto meaning = std::find_if(byMeaning.rows.begin(), byMeaning.rows.end(),
                                          [&](const auto &r) { return r.parameter == row.number; });
        const bool rowDiffers = meaning != byMeaning.rows.end() && meaning->differs;
        for (int i = 0; i < row.registers; ++i) {
            const int n = row.number + i;
            const uint16_t va = imageWord(a, imageOffset(n)), vb = imageWord(b, imageOffset(n));
            if (coverA.carries(n) && coverB.carries(n) && va != vb)
                out << RegisterDifference{n, row.number, va, vb, !rowDiffers};
        }
    }
    return out;
}

QString registerDifferenceLine(const RegisterDifference &d, Language lang) {
    const ParameterCaption *c = parameterCaption(d.row);
    QString line = app::tx("diff.registerLine", lang)
                       .arg(c ? pageTitle(c->page, lang) : QString::number(d.row),
                            c ? captionText(*c, lang) : QString())
                       .arg(d.parameter)
                       .arg(d.a)
                       .arg(d.b);
    if (d.sameMeaning)
        line += app::tx("diff.sameMeaning", lang);
    return line;
}

QString shownValue(int parameter, const DisplayValue &value) {
    const ParameterRow *r = parameterRow(parameter);
    if (!r || r->kind != ParamKind::Text)
        return value.joined();
    const QString quoted = u'"' + value.text + u'"';
    return value.rawNote.isEmpty() ? quoted : quoted + u' ' + value.rawNote;
}

QString diffLine(const ConfigDiffRow &row) {
    return QStringLiteral("%1 / %2: %3 -> %4")
        .arg(row.pageTitle, row.caption, shownValue(row.parameter, row.a),
             shownValue(row.parameter, row.b));
}

} // namespace trv

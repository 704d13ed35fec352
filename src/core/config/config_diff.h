#pragma once

#include "base/language.h"
#include "parameter_display.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// A comparison of two configurations by parameter. Verification is write +
// read-back + diff, a write of changes only is read + diff + write + verify, and
// the Compare view, trv572ctl diff and reports show the same rows.
namespace trv {

// The registers a configuration carries. A file, the defaults and the controls
// carry all; a module of version 1.6 or older sends no 170..181 and no 60 Hz set.
struct Coverage {
    int lastMain = 181;
    bool sixtyHz = true;

    bool carries(int parameter) const;
    bool complete() const { return lastMain == 181 && sixtyHz; }
    static Coverage all() { return {}; }
    static Coverage ofModule(int16_t version);
};

// One parameter (a text run counts as one) of both configurations.
struct ConfigDiffRow {
    int parameter = -1; // first parameter of the row
    ParameterPage page = ParameterPage::Module;
    QString pageTitle;
    QString caption;
    DisplayValue a, b;
    QList<uint16_t> rawA, rawB;
    bool heldA = true, heldB = true; // the side carries the row (its first register)
    bool compared = true;            // false: one side does not carry any register of it
    bool differs = false;            // some register carried by both differs
    int comparedRegisters = 0;       // carried by both sides
    int differingRegisters = 0;
};

struct ConfigDiff {
    QList<ConfigDiffRow> rows; // every written parameter, in page order

    int differingCount() const;
    int differingRegisters() const;
    int comparedRegisters() const;
    int uncomparedRegisters() const;
    bool equal() const { return differingCount() == 0; }
    QList<ConfigDiffRow> differing() const;
    // Differing rows first, each part in page order.
    QList<ConfigDiffRow> differingFirst() const;
};

// Compares image a with image b (411-byte configuration images). A value that
// reads the same on both sides although its registers differ (two list entries
// of one name, an empty text of zeros or of blanks) is shown with its raw
// registers, so a differing row never shows two equal values.
ConfigDiff diffConfigs(const QByteArray &a, const Coverage &coverA, const QByteArray &b,
                       const Coverage &coverB, Language lang);

// One register whose values differ, both sides carrying it.
struct RegisterDifference {
    int parameter; // the register's parameter number
    int row;       // the first parameter of its row (a text run is one row)
    uint16_t a, b;
    bool sameMeaning; // its row does not differ by meaning: only the coding does
};

// Registers of written parameters that both sides carry and that differ, in register
// order. byMeaning is the diff of the same sources as files store them, which says
// whether a register's row differs in value or only in coding.
QList<RegisterDifference> registerDifferences(const QByteArray &a, const Coverage &coverA,
                                              const QByteArray &b, const Coverage &coverB,
                                              const ConfigDiff &byMeaning);
// "Page / Caption: register N: A -> B", marked when only the coding differs.
QString registerDifferenceLine(const RegisterDifference &d, Language lang);

// A value for a line of text: texts quoted, the raw note after them.
QString shownValue(int parameter, const DisplayValue &value);
// "Page / Caption: A -> B" as one line.
QString diffLine(const ConfigDiffRow &row);

} // namespace trv

#include "number_text.h"

#include <cfenv>
#include <cmath>

namespace trv::editing {
namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

struct Parsed {
    double value = 0;
    bool found = false; // at least one digit
    bool rest = false;  // something other than blanks follows the number
};

Parsed parse(QStringView text) {
    // Collect the characters of the number, skipping blanks, into plain ASCII.
    QByteArray number;
    int i = 0;
    const int n = int(text.size());
    auto skip = [&] {
        while (i < n && isBlank(text[i]))
            ++i;
    };
    auto digits = [&] {
        bool any = false;
        for (skip(); i < n && text[i].isDigit() && text[i].unicode() < 128; skip()) {
            number += char(text[i++].unicode());
            any = true;
        }
        return any;
    };
    skip();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        number += char(text[i++].unicode());
    bool found = digits();
    skip();
    if (i < n && text[i] == u'.') {
        number += '.';
        ++i;
        found = digits() || found;
    }
    skip();
    if (found && i < n && QStringLiteral("EeDd").contains(text[i])) {
        // An exponent counts only with digits after it ("1e" is 1).
        const int mark = i;
        const qsizetype keep = number.size();
        number += 'e';
        ++i;
        skip();
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            number += char(text[i++].unicode());
        if (!digits()) {
            i = mark;
            number.truncate(keep);
        }
    }
    skip();
    Parsed p;
    p.found = found;
    p.rest = i < n;
    if (found)
        p.value = number.toDouble();
    if (!std::isfinite(p.value))
        p.value = 0, p.found = false;
    return p;
}

} // namespace

double leadingNumber(QStringView text) {
    return parse(text).value;
}

std::optional<double> wholeNumber(QStringView text) {
    const Parsed p = parse(text);
    if (!p.found || p.rest)
        return std::nullopt;
    return p.value;
}

double roundHalfEven(double v) {
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(mode);
    return r;
}

QString normaliseNumberText(QStringView text) {
    const double v = leadingNumber(text);
    return QString::number(v == 0 ? 0.0 : v, 'g', 15); // no "-0"
}

QString clampNumberText(QStringView text, int min, int max) {
    const QString normal = normaliseNumberText(text);
    const double v = normal.toDouble();
    if (v > max)
        return QString::number(max);
    if (v < min)
        return QString::number(min);
    return normal;
}

} // namespace trv::editing

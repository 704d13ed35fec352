#include "number_text.h"

#include <QtNumeric>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace trv::editing {
namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

// What a regular expression's \s takes: the ASCII white space.
bool isWhite(QChar c) {
    return isBlank(c) || c == u'\r' || c == u'\v' || c == u'\f';
}

struct Parsed {
    double value = 0;
    bool found = false; // at least one digit
    bool rest = false;  // something other than blanks follows the number
    bool nonFinite = false;
};

Parsed parse(QStringView text, const NumberRules &rules) {
    using Blanks = NumberRules::Blanks;
    // Collect the characters of the number, skipping blanks, into plain ASCII.
    QByteArray number;
    int i = 0;
    const int n = int(text.size());
    auto skip = [&] {
        if (rules.blanks != Blanks::Anywhere)
            return;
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
    if (rules.blanks == Blanks::Leading)
        while (i < n && isWhite(text[i]))
            ++i;
    skip();
    if (rules.sign && i < n && (text[i] == u'+' || text[i] == u'-'))
        number += char(text[i++].unicode());
    bool found = digits();
    skip();
    if (i < n && (text[i] == u'.' || (rules.commaPoint && text[i] == u','))) {
        number += '.';
        ++i;
        found = digits() || found;
    }
    skip();
    if (rules.exponent && found && i < n && QStringLiteral("EeDd").contains(text[i])) {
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
    if (found) {
        bool ok = false;
        p.value = number.toDouble(&ok);
        // Out of the range of a double: a tiny number is 0, a huge one is not finite.
        if (!ok) {
            const qsizetype e = number.indexOf('e');
            const QByteArray mantissa = e < 0 ? number : number.left(e);
            const bool tiny = e >= 0 && number.mid(e + 1).startsWith('-');
            const bool zero = std::none_of(mantissa.begin(), mantissa.end(),
                                           [](char c) { return c >= '1' && c <= '9'; });
            p.value = 0;
            p.nonFinite = !tiny && !zero;
            if (p.nonFinite && rules.hugeInfinite)
                p.value = number.startsWith('-') ? -qInf() : qInf();
        }
    }
    if (!std::isfinite(p.value) && !(p.nonFinite && rules.hugeInfinite))
        p.value = 0, p.found = false, p.nonFinite = true;
    return p;
}

} // namespace

double leadingNumber(QStringView text, const NumberRules &rules) {
    return parse(text, rules).value;
}

bool startsWithNonFinite(QStringView text) {
    if (parse(text, TypedNumber).nonFinite)
        return true;
    QString letters;
    for (QChar c : text)
        if (!isBlank(c))
            letters += c;
    if (letters.startsWith(u'+') || letters.startsWith(u'-'))
        letters.remove(0, 1);
    return letters.startsWith(QLatin1String("inf"), Qt::CaseInsensitive) ||
           letters.startsWith(QLatin1String("nan"), Qt::CaseInsensitive);
}

std::optional<double> wholeNumber(QStringView text) {
    const Parsed p = parse(text, TypedNumber);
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

#pragma once

#include <QString>

namespace trv {

// The language chosen at login; fixed for the whole run.
enum class Language { English, Chinese };

// UserLanguage holds "Chinese" or "English"; anything but "Chinese" reads as English.
inline Language languageOf(const QString &userLanguage)
{
    return userLanguage == QLatin1String("Chinese") ? Language::Chinese : Language::English;
}

// A text of the program in both languages, side by side in the tables that carry it.
struct BiText {
    const char *en;
    const char *zh;
};

inline QString pick(const BiText &text, Language lang)
{
    return QString::fromUtf8(lang == Language::Chinese ? text.zh : text.en);
}

} // namespace trv

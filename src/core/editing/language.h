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

namespace editing {
using trv::Language;
using trv::languageOf;
} // namespace editing

} // namespace trv

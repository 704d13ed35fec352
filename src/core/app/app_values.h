#pragma once

#include "app/program_version.h"
#include "texts.h"

#include <QString>

#include <cstdint>

namespace trv::app {

// The model name shown in captions and on the status strip.
inline constexpr char ModelName[] = "TRV572";

// The run's values of the start-up module: fixed at login and kept until the program ends.
struct AppValues {
    QString UserLanguage = QStringLiteral("Chinese");
    int16_t AccessLevel = 0;
    QString VersionText = QStringLiteral("V" TRV572_VERSION);
    int16_t ComPortNo = 1;

    Language lang() const { return languageOf(UserLanguage); }
};

// The values of this process; windows take a reference so tests can use their own.
AppValues &Module1();

} // namespace trv::app

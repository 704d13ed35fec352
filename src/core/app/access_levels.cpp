#include "access_levels.h"

#include "password_hash.h"

namespace trv::app {

namespace {

constexpr LevelView Views[] = {
    // level 1: live supervision and setup only
    {RemoteSupervisionPage, {true, true, false, false, true}, true, "level.1"},
    {ConfigManagerPage, {false, false, false, false, true}, true, "level.2"},
    {ConfigManagerPage, {false, false, false, false, true}, false, "level.3"},
    {ConfigManagerPage, {false, false, false, false, true}, false, "level.4"},
    {ConfigManagerPage, {false, false, false, false, false}, false, "level.5"},
};

} // namespace

LevelView levelView(int level) {
    if (level < FirstLevel || level > LastLevel)
        return Views[0];
    return Views[level - FirstLevel];
}

bool lineMatches(const QByteArray &line, const QString &typed) {
    if (line.isEmpty())
        return typed.isEmpty();
    if (typed.isEmpty())
        return false;
    if (isHashLine(line))
        return verifyPassword(line, typed);
    const QByteArray scrambled = legacyScramble(typed);
    return !scrambled.isNull() && scrambled == line;
}

int checkLogin(const QString &typed, const PasswordLines &lines, const MasterSecrets &masters) {
    for (int level = 3; level >= 1; --level) {
        if (lineMatches(lines[level - 1], typed))
            return level;
    }
    // Masters are hashes only; an empty or broken entry never matches.
    if (!typed.isEmpty() && isHashLine(masters.level4) && verifyPassword(masters.level4, typed))
        return 4;
    if (!typed.isEmpty() && isHashLine(masters.level5) && verifyPassword(masters.level5, typed))
        return 5;
    return 0;
}

} // namespace trv::app

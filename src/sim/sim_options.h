#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace trv::sim {

struct SimOptions {
    QString linkPath;
    QList<uint8_t> addresses{1}; // one module per address, on the one line
    uint16_t version = 20;
    bool pacing = true;
    bool trace = false;
    int latencyMs = 2;
    int stepMs = 1000;
    bool exitOnEof = false;
    bool quiet = false; // no "ready PATH" line
    int tcpPort = -1; // listen on 127.0.0.1 at this port too (0: any free port); -1: no TCP
};

enum class ParseResult { Run, Help, ProgramVersion, Error };

// Fills options from the command line; on Error, error says what is wrong.
ParseResult parseOptions(const QStringList &arguments, SimOptions &options, QString *error);

// "1,2,5", "1-4" or "1,3-5": addresses 1..254, each once, at most MaxModulesPerLine; on
// nothing, error says why.
std::optional<QList<uint8_t>> parseAddressList(const QString &text, QString *error);

extern const char HelpText[];

} // namespace trv::sim

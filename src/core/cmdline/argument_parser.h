#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

namespace trv::cmdline {

// QCommandLineParser with the rules the programs share:
// - "--opt value", "--opt=value" and "-opt value" (single dash spells a long option too);
// - "-1" is a number, not an option, so negative values reach the command that refuses them;
// - "-" is an argument (standard input or output), "--" ends the options;
// - an empty value is refused like a missing one;
// - errors in the programs' own words: "--port needs a value", "unknown option --x".
class ArgumentParser {
public:
    ArgumentParser();

    void addOption(const QCommandLineOption &option);
    void addOptions(const QList<QCommandLineOption> &options);
    // Options after the first argument are arguments (a command and its own options).
    void stopAtFirstArgument();

    // arguments without the program name; false with errorText() on a usage error.
    bool parse(const QStringList &arguments);
    QString errorText() const { return m_error; }

    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    QString value(const QString &name) const;
    QStringList values(const QString &name) const;
    QStringList positionalArguments() const;
    // How the user named a set option ("--version" for {"module-version", "version"}).
    QString typedSpelling(const QString &name) const;

    const QList<QCommandLineOption> &options() const { return m_options; }

private:
    QString describeFailure(const QStringList &arguments) const;
    const QCommandLineOption *find(const QString &name) const;

    QCommandLineParser m_parser;
    QList<QCommandLineOption> m_options;
    QString m_error;
};

// How a user types an option: "-o" for one letter, "--port" otherwise.
QString spelling(const QString &name);

// Help rows "  -o, --output FILE   text", the texts aligned; '\n' in a text continues it.
QString optionRows(const QList<QCommandLineOption> &options, int column = 28);

// "trv572ctl 1.0.0.4"
QString versionLine(const QString &program);

} // namespace trv::cmdline

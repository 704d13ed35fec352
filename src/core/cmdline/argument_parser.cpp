#include "argument_parser.h"

#include "app/program_version.h"

namespace trv::cmdline {

namespace {

// Marks a negative number so QCommandLineParser takes it as an argument, not as options.
constexpr QChar NumberMark = QChar(0x01);

bool looksLikeNegativeNumber(const QString &argument) {
    return argument.size() > 1 && argument[0] == u'-' &&
           (argument[1].isDigit() ||
            (argument.size() > 2 && argument[1] == u'.' && argument[2].isDigit()));
}

QString unmark(QString text) {
    if (text.startsWith(NumberMark))
        text.remove(0, 1);
    return text;
}

// "--port=x" -> "port"; "-o" -> "o"; "x" -> "".
QString optionNameOf(const QString &argument) {
    if (!argument.startsWith(u'-') || argument == QLatin1String("-") ||
        argument == QLatin1String("--"))
        return {};
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.section(u'=', 0, 0);
}

} // namespace

ArgumentParser::ArgumentParser() {
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

void ArgumentParser::addOption(const QCommandLineOption &option) {
    m_parser.addOption(option);
    m_options.append(option);
}

void ArgumentParser::addOptions(const QList<QCommandLineOption> &options) {
    for (const QCommandLineOption &option : options)
        addOption(option);
}

void ArgumentParser::stopAtFirstArgument() {
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
}

const QCommandLineOption *ArgumentParser::find(const QString &name) const {
    for (const QCommandLineOption &option : m_options) {
        if (option.names().contains(name))
            return &option;
    }
    return nullptr;
}

bool ArgumentParser::parse(const QStringList &arguments) {
    QStringList marked{QStringLiteral("program")}; // QCommandLineParser skips the first
    for (const QString &argument : arguments)
        marked << (looksLikeNegativeNumber(argument) ? NumberMark + argument : argument);
    m_error.clear();
    if (!m_parser.parse(marked)) {
        m_error = describeFailure(arguments);
        return false;
    }
    // "--port ''" or "--port=" is as good as no value: refuse it rather than guess.
    for (const QString &typed : m_parser.optionNames()) {
        const QCommandLineOption *option = find(typed);
        if (option && !option->valueName().isEmpty() &&
            m_parser.values(*option).contains(QString())) {
            m_error = QStringLiteral("%1 needs a value, not an empty one").arg(spelling(typed));
            return false;
        }
    }
    return true;
}

QString ArgumentParser::describeFailure(const QStringList &arguments) const {
    const QStringList unknown = m_parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        for (const QString &argument : arguments) {
            if (optionNameOf(argument) == unknown.first())
                return QStringLiteral("unknown option %1").arg(argument.section(u'=', 0, 0));
        }
        return QStringLiteral("unknown option %1").arg(spelling(unknown.first()));
    }
    // A value is always the next argument, so only the last one can lack it.
    if (!arguments.isEmpty() && !arguments.last().contains(u'=')) {
        const QCommandLineOption *option = find(optionNameOf(arguments.last()));
        if (option && !option->valueName().isEmpty())
            return QStringLiteral("%1 needs a value").arg(arguments.last());
    }
    for (const QString &argument : arguments) {
        const QCommandLineOption *option = find(optionNameOf(argument));
        if (argument.contains(u'=') && option && option->valueName().isEmpty())
            return QStringLiteral("%1 takes no value").arg(argument.section(u'=', 0, 0));
    }
    return m_parser.errorText();
}

QString ArgumentParser::value(const QString &name) const {
    return unmark(m_parser.value(name));
}

QStringList ArgumentParser::values(const QString &name) const {
    QStringList all = m_parser.values(name);
    for (QString &v : all)
        v = unmark(v);
    return all;
}

QStringList ArgumentParser::positionalArguments() const {
    QStringList all = m_parser.positionalArguments();
    for (QString &v : all)
        v = unmark(v);
    return all;
}

QString ArgumentParser::typedSpelling(const QString &name) const {
    const QCommandLineOption *option = find(name);
    const QStringList typed = m_parser.optionNames();
    for (auto it = typed.crbegin(); option && it != typed.crend(); ++it) {
        if (option->names().contains(*it))
            return spelling(*it);
    }
    return spelling(name);
}

QString spelling(const QString &name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString optionRows(const QList<QCommandLineOption> &options, int column) {
    QString rows;
    for (const QCommandLineOption &option : options) {
        if (option.flags() & QCommandLineOption::HiddenFromHelp)
            continue;
        QStringList names;
        for (const QString &name : option.names())
            names << spelling(name);
        QString head = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            head += u' ' + option.valueName();
        const QStringList lines = option.description().split(u'\n');
        if (head.size() + 1 >= column)
            rows += head + u'\n' + QString(column, u' ');
        else
            rows += head.leftJustified(column);
        rows += lines.first() + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            rows += QString(column, u' ') + lines[i] + u'\n';
    }
    return rows;
}

QString versionLine(const QString &program) {
    return program + u' ' + QLatin1String(app::ProgramVersion);
}

} // namespace trv::cmdline

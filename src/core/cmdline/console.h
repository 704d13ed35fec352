#pragma once

#include <QString>

namespace trv::cmdline {

// Standard error of a command-line program: notes, errors and progress, so standard
// output carries only results. On a terminal progress redraws one line in place; into a
// pipe or a file it prints plain lines, one per tenth, so logs stay readable.
class Console {
public:
    static Console &instance();

    void setQuiet(bool quiet) { m_quiet = quiet; }
    bool quiet() const { return m_quiet; }
    bool isTerminal() const { return m_terminal; }

    // A line of information; nothing when quiet.
    void note(const QString &line);
    // A line that is always shown.
    void error(const QString &line);

private:
    friend class Progress;
    Console();
    void write(const QString &text);
    void eraseProgress();

    bool m_quiet = false;
    bool m_terminal = false;
    int m_progressWidth = 0; // characters of the progress line now drawn, 0 when none
};

// The percentage of one piece of work, e.g. "write: 45%".
class Progress {
public:
    explicit Progress(QString label, Console &console = Console::instance());
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void update(int percent);

private:
    Console &m_console;
    QString m_label;
    int m_shown = -1;
};

} // namespace trv::cmdline

#pragma once

#include <QByteArray>
#include <QString>
#include <QTextStream>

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

// Standard output with every write checked: flushed at once, and the first failure kept (a
// full disk, a file system gone read-only), so a command that printed nothing cannot end
// with success. After a failure nothing more is written.
class StandardOutput {
public:
    static StandardOutput &instance();

    // Writes and flushes; false when the bytes did not all go out, now or before.
    bool write(const QByteArray &bytes);
    bool write(const QString &text) { return write(text.toUtf8()); }
    bool failed() const { return m_errno != 0; }
    // "cannot write to standard output: No space left on device"
    QString errorText() const;
    // The command says the failure itself, within its own message.
    void setReported() { m_reported = true; }
    bool reported() const { return m_reported; }

private:
    StandardOutput() = default;
    int m_errno = 0;
    bool m_reported = false;
};

// Text for standard output, collected with << like a QTextStream and written through
// StandardOutput when flushed or destroyed: Print() << version << '\n';
class Print {
public:
    Print() : m_stream(&m_text) {}
    ~Print() { flush(); }
    Print(const Print &) = delete;
    Print &operator=(const Print &) = delete;

    template <typename T> Print &operator<<(const T &value) {
        m_stream << value;
        return *this;
    }
    // Writes what was collected; false when standard output failed, now or before.
    bool flush();

private:
    QString m_text;
    QTextStream m_stream;
};

} // namespace trv::cmdline

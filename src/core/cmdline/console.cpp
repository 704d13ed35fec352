#include "console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace trv::cmdline {

Console &Console::instance() {
    static Console console;
    return console;
}

Console::Console() {
#ifdef Q_OS_WIN
    m_terminal = _isatty(_fileno(stderr));
#else
    m_terminal = ::isatty(STDERR_FILENO) == 1;
#endif
}

void Console::write(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void Console::eraseProgress() {
    if (m_progressWidth == 0)
        return;
    write(u'\r' + QString(m_progressWidth, u' ') + u'\r');
    m_progressWidth = 0;
}

void Console::note(const QString &line) {
    if (m_quiet)
        return;
    eraseProgress();
    write(line + u'\n');
}

void Console::error(const QString &line) {
    eraseProgress();
    write(line + u'\n');
}

Progress::Progress(QString label, Console &console)
    : m_console(console), m_label(std::move(label)) {}

Progress::~Progress() {
    m_console.eraseProgress();
}

void Progress::update(int percent) {
    if (m_console.m_quiet || percent == m_shown)
        return;
    const QString text = QStringLiteral("%1: %2%").arg(m_label).arg(percent);
    if (m_console.m_terminal) {
        // Padded over the longer text drawn before, then left for the next redraw.
        const int width = int(text.size());
        m_console.write(u'\r' + text.leftJustified(m_console.m_progressWidth));
        m_console.m_progressWidth = std::max(width, m_console.m_progressWidth);
    } else if (m_shown < 0 || percent / 10 != m_shown / 10) {
        m_console.write(text + u'\n');
    }
    m_shown = percent;
}

StandardOutput &StandardOutput::instance() {
    static StandardOutput out;
    return out;
}

bool StandardOutput::write(const QByteArray &bytes) {
    if (failed())
        return false;
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    if (written == size_t(bytes.size()) && std::fflush(stdout) == 0)
        return true;
    m_errno = errno != 0 ? errno : EIO;
    return false;
}

QString StandardOutput::errorText() const {
    return QStringLiteral("cannot write to standard output: %1")
        .arg(QString::fromLocal8Bit(std::strerror(m_errno)));
}

bool Print::flush() {
    m_stream.flush();
    if (m_text.isEmpty())
        return !StandardOutput::instance().failed();
    const bool ok = StandardOutput::instance().write(m_text);
    m_text.clear();
    return ok;
}

} // namespace trv::cmdline

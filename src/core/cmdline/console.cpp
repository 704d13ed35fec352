#include "console.h"

#include <cstdio>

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

} // namespace trv::cmdline

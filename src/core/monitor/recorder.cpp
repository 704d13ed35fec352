#include "recorder.h"

namespace trv::monitor {

bool Recorder::start(const QString &path, Failure *error) {
    stop();
    m_file.setFileName(path);
    // Unbuffered: a row is in the file once write() returns.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = {FailureCode::System, {m_file.errorString()}};
        return false;
    }
    m_bytes = 0;
    m_rows = 0;
    m_clock.start();
    return append(csvHeader() + '\n', error);
}

bool Recorder::append(const QByteArray &line, Failure *error) {
    if (m_file.write(line) != line.size()) {
        *error = {FailureCode::System, {m_file.errorString()}};
        stop();
        return false;
    }
    m_bytes += line.size();
    return true;
}

bool Recorder::write(const ReadingSnapshot &snapshot, Failure *error) {
    if (!isRecording())
        return false;
    if (!append(snapshotCsv(snapshot) + '\n', error))
        return false;
    ++m_rows;
    return true;
}

void Recorder::stop() {
    if (m_file.isOpen())
        m_file.close();
    m_clock.invalidate();
}

} // namespace trv::monitor

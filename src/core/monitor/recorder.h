#pragma once

#include "base/failure.h"
#include "reading_schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

// Writes the readings of every polling tick to a CSV file while recording. Each row goes
// to the file as it comes, so closing the program or losing the port keeps all of it.
namespace trv::monitor {

class Recorder {
public:
    ~Recorder() { stop(); }
    // Creates or replaces the file and writes the header; false with a reason.
    bool start(const QString &path, Failure *error);
    // Appends one row; a failed write stops the recording and says why.
    bool write(const ReadingSnapshot &snapshot, Failure *error);
    void stop();

    bool isRecording() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    qint64 bytesWritten() const { return m_bytes; }
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    int rows() const { return m_rows; }

private:
    bool append(const QByteArray &line, Failure *error);

    QFile m_file;
    QElapsedTimer m_clock;
    qint64 m_bytes = 0;
    int m_rows = 0;
};

} // namespace trv::monitor

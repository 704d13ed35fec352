// The recorder: the CSV of the schema, each row in the file as soon as it is written.
#include "monitor/recorder.h"
#include "register_reply.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace trv::monitor;

class TestMonitorRecorder : public QObject {
    Q_OBJECT
private slots:
    void rowsReachTheFileAtOnce() {
        QTemporaryDir dir;
        const QString path = dir.filePath("run.csv");
        Recorder recorder;
        trv::Failure error;
        QVERIFY2(recorder.start(path, &error), qPrintable(error.text(trv::Language::English)));
        ReadingDecoder decoder;
        const QByteArray m = trv::test::registerReply(0, 52, {{24, 243}});
        QVERIFY(recorder.write(decoder.decode(QDateTime::currentDateTime(), "answering", &m, nullptr),
                               &error));
        QVERIFY(recorder.write(decoder.decode(QDateTime::currentDateTime(), "no_answer", nullptr,
                                              nullptr),
                               &error));
        // Still recording: another reader already sees both rows whole.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 4); // header, two rows, the empty rest after the last newline
        QCOMPARE(lines[0], csvHeader());
        const int battery = csvHeader().split(',').indexOf("battery_voltage");
        QCOMPARE(lines[1].split(',')[battery], QByteArray("24.3"));
        QCOMPARE(lines[2].split(',')[battery], QByteArray()); // not current: empty
        QCOMPARE(recorder.rows(), 2);
        QCOMPARE(recorder.bytesWritten(), QFileInfo(path).size());
        recorder.stop();
        QVERIFY(!recorder.isRecording());
    }

    void unwritablePlaceIsReported() {
        QTemporaryDir dir;
        Recorder recorder;
        trv::Failure error;
        QVERIFY(!recorder.start(dir.path(), &error)); // a directory
        QVERIFY(!error.text(trv::Language::English).isEmpty());
        QVERIFY(!recorder.isRecording());
    }
};

QTEST_GUILESS_MAIN(TestMonitorRecorder)
#include "tst_monitor_recorder.moc"

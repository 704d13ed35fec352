// The traffic log: frames and outcomes with their times, bounded by age, count and bytes.
#include "link/traffic_log.h"

#include <QDateTime>
#include <QTest>

using trv::TrafficLog;

class TestTrafficLog : public QObject {
    Q_OBJECT
private slots:
    void linesShowTimeDirectionAndBytes() {
        TrafficLog log;
        const qint64 t = QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30, 123)).toMSecsSinceEpoch();
        log.sent(QByteArray::fromHex("010300320001 25c5"), t);
        log.received(QByteArray::fromHex("0183"), t + 1000);
        log.outcome(QStringLiteral("time-out with 2 bytes of 7"), t + 1001);
        QCOMPARE(log.text(), QByteArray("2026-12-13 10:20:30.123  TX  01 03 00 32 00 01 25 C5\n"
                                        "2026-12-13 10:20:31.123  RX  01 83\n"
                                        "2026-12-13 10:20:31.124  ==  time-out with 2 bytes of 7\n"));
    }

    void boundedByAgeAndCount() {
        TrafficLog byAge(1000, 100);
        for (int i = 0; i < 10; ++i)
            byAge.sent("x", i * 300); // 0, 300, ... 2700
        QCOMPARE(byAge.entries().front().msecs, qint64(1800)); // the last second only
        TrafficLog byCount(1000000, 4);
        for (int i = 0; i < 10; ++i)
            byCount.sent("x", i);
        QCOMPARE(int(byCount.entries().size()), 4);
        QCOMPARE(byCount.entries().front().msecs, qint64(6));
    }

    // A flood of large bursts keeps the newest that fit the byte cap, nothing more.
    void boundedByBytes() {
        const qint64 cap = 10 * 1024;
        TrafficLog log(3600 * 1000, 1000000, cap);
        const QByteArray burst(1000, 'z');
        for (int i = 0; i < 100; ++i)
            log.received(burst, i);
        QVERIFY(log.bytes() <= cap);
        QCOMPARE(int(log.entries().size()), int(cap / (burst.size() + TrafficLog::EntryOverhead)));
        QCOMPARE(log.entries().back().msecs, qint64(99));
        log.clear();
        QCOMPARE(log.bytes(), qint64(0));
        TrafficLog none = TrafficLog::none();
        none.sent("x", 1);
        QVERIFY(none.entries().empty());
    }

    // An entry keeps its own bytes: a slice of a larger buffer does not keep that buffer.
    void entriesHoldCopies() {
        TrafficLog log;
        QByteArray big(64 * 1024, 'a');
        const QByteArray slice = QByteArray::fromRawData(big.constData(), 8);
        log.received(slice, 1);
        big.fill('b');
        QCOMPARE(log.entries().front().bytes, QByteArray(8, 'a'));
        QVERIFY(log.entries().front().bytes.constData() != big.constData());
    }
};

QTEST_GUILESS_MAIN(TestTrafficLog)
#include "tst_traffic_log.moc"

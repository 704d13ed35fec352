// What the probe's outcomes say about the line, in both languages.
#include "link/diagnosis.h"

#include <QTest>

using namespace trv;

Q_DECLARE_METATYPE(trv::Finding)
Q_DECLARE_METATYPE(trv::ProbeTally)

class TestDiagnosis : public QObject {
    Q_OBJECT
private slots:
    void findings_data() {
        QTest::addColumn<ProbeTally>("tally");
        QTest::addColumn<Finding>("finding");
        QTest::addColumn<QString>("summaryPart");
        QTest::addColumn<QString>("advicePart");
        QTest::newRow("all answered") << ProbeTally{3, 3, 0, 0, 0, 0, false} << Finding::Answering
                                      << "answers every request" << "";
        QTest::newRow("silence") << ProbeTally{3, 0, 3, 0, 0, 0, false} << Finding::NoBytes
                                 << "Not one byte" << "swap A and B";
        QTest::newRow("noise") << ProbeTally{3, 0, 1, 2, 0, 0, false} << Finding::Garbled
                               << "2 of 3" << "9600 baud";
        QTest::newRow("bad crc among good") << ProbeTally{3, 2, 0, 1, 0, 0, false}
                                            << Finding::Garbled << "never form" << "Two masters";
        QTest::newRow("exception") << ProbeTally{3, 0, 0, 0, 3, 2, false} << Finding::Refused
                                   << "Modbus exception 2" << "not be a TRV572";
        QTest::newRow("some silent") << ProbeTally{3, 2, 1, 0, 0, 0, false} << Finding::Answering
                                     << "1 of 3 requests went unanswered" << "intermittent";
        QTest::newRow("port lost") << ProbeTally{1, 0, 0, 0, 0, 0, true} << Finding::PortLost
                                   << "vanished" << "plug it in again";
        // Gateways on a tcp:// port.
        QTest::newRow("quick gateway")
            << ProbeTally{.tries = 3, .answered = 3, .replyDelayMs = 12} << Finding::Answering
            << "answers every request" << "";
        QTest::newRow("late gateway, every reply in time")
            << ProbeTally{.tries = 3, .answered = 3, .replyDelayMs = 403} << Finding::Late
            << "Replies come, but late: the gateway adds about 400 ms to each exchange with "
               "address 7."
            << "tcp://HOST:PORT?latency=600";
        QTest::newRow("late gateway, replies past the time-out")
            << ProbeTally{.tries = 3, .answered = 2, .silent = 1, .replyDelayMs = 1517}
            << Finding::Late << "about 1520 ms"
            << "1 of 3 requests ran out of time before their reply came: that is the gateway's "
               "delay, not an intermittent line.";
        QTest::newRow("late gateway, answered only to the longer wait")
            << ProbeTally{.tries = 3, .answered = 0, .silent = 3, .replyDelayMs = 3000,
                          .lateAnswers = 1}
            << Finding::Late << "about 3000 ms" << "3 of 3 requests ran out of time";
        QTest::newRow("allowance capped at the largest ?latency=")
            << ProbeTally{.tries = 3, .answered = 1, .silent = 2, .replyDelayMs = 9950}
            << Finding::Late << "about 9950 ms" << "?latency=10000 ";
        QTest::newRow("just under late: an intermittent line")
            << ProbeTally{.tries = 3, .answered = 2, .silent = 1, .replyDelayMs = LateReplyMs - 1}
            << Finding::Answering << "1 of 3 requests went unanswered" << "intermittent";
        QTest::newRow("Modbus TCP gateway, silent")
            << ProbeTally{.tries = 3, .silent = 3, .modbusTcp = true} << Finding::ModbusTcp
            << "The gateway speaks Modbus TCP (MBAP): switch it to transparent / raw TCP mode."
            << "not Modbus TCP to RTU";
        QTest::newRow("Modbus TCP gateway, connection dropped")
            << ProbeTally{.tries = 1, .portLost = true, .modbusTcp = true} << Finding::ModbusTcp
            << "Modbus TCP (MBAP)" << "9600 baud";
    }
    void findings() {
        QFETCH(ProbeTally, tally);
        QFETCH(Finding, finding);
        QFETCH(QString, summaryPart);
        QFETCH(QString, advicePart);
        const Diagnosis d = diagnose(tally, 7, Language::English);
        QCOMPARE(d.finding, finding);
        QVERIFY2(d.summary.contains(summaryPart), qPrintable(d.summary));
        QVERIFY2(d.advice.join('\n').contains(advicePart), qPrintable(d.advice.join('\n')));
        // The same finding in Chinese, with as many pieces of advice.
        const Diagnosis zh = diagnose(tally, 7, Language::Chinese);
        QCOMPARE(zh.finding, finding);
        QCOMPARE(zh.advice.size(), d.advice.size());
        QVERIFY(zh.summary != d.summary);
    }
};

QTEST_GUILESS_MAIN(TestDiagnosis)
#include "tst_diagnosis.moc"

// The link status of the window's status strip: what each port event and exchange outcome
// makes of it, and how it reads in both languages.
#include "app/texts.h"
#include "link/diagnosis.h"
#include "link/link_watch.h"

#include <QTest>

using namespace trv;

Q_DECLARE_METATYPE(trv::LinkCondition)

namespace {

QDateTime at(const QString &hms) {
    return QDateTime(QDate(2026, 1, 5), QTime::fromString(hms, QStringLiteral("HH:mm:ss")));
}

// Steps: "open", "close", "lost", or an outcome with its time: "ok@10:00:01",
// "timeout@..", "length@..", "crc@..", "exception@..", "gone@..", "busy@..", "notopen@..".
LinkWatch run(const QString &steps, QList<bool> *changes = nullptr) {
    LinkWatch w;
    static const QMap<QString, LinkError> outcomes{
        {"ok", LinkError::None},          {"timeout", LinkError::Timeout},
        {"length", LinkError::WrongLength}, {"crc", LinkError::BadCrc},
        {"exception", LinkError::Exception}, {"gone", LinkError::PortLost},
        {"busy", LinkError::Busy},        {"notopen", LinkError::NotOpen},
        {"aborted", LinkError::Aborted}};
    for (const QString &step : steps.split(' ', Qt::SkipEmptyParts)) {
        bool changed = false;
        if (step == "open")
            changed = w.opened();
        else if (step == "close")
            changed = w.closed(false);
        else if (step == "lost")
            changed = w.closed(true);
        else {
            const QStringList parts = step.split('@');
            changed = w.exchanged(outcomes.value(parts[0]), at(parts[1]));
        }
        if (changes)
            *changes << changed;
    }
    return w;
}

} // namespace

class TestLinkWatch : public QObject {
    Q_OBJECT
private slots:
    void conditions_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<LinkCondition>("condition");
        QTest::addColumn<QString>("lastReply");
        QTest::addColumn<QString>("silentSince");
        using C = LinkCondition;
        QTest::newRow("start") << "" << C::NotOpen << "" << "";
        QTest::newRow("opened") << "open" << C::Open << "" << "";
        QTest::newRow("first reply") << "open ok@10:00:01" << C::Answering << "10:00:01" << "";
        QTest::newRow("reply time follows")
            << "open ok@10:00:01 ok@10:00:02" << C::Answering << "10:00:02" << "";
        QTest::newRow("first time-out")
            << "open ok@10:00:01 timeout@10:00:03" << C::Silent << "10:00:01" << "10:00:03";
        QTest::newRow("silent since the first unanswered request")
            << "open ok@10:00:01 timeout@10:00:03 timeout@10:00:05 crc@10:00:06" << C::Silent
            << "10:00:01" << "10:00:03";
        QTest::newRow("never answered") << "open timeout@10:00:03" << C::Silent << ""
                                        << "10:00:03";
        QTest::newRow("garbled is no answer")
            << "open ok@10:00:01 length@10:00:02" << C::Silent << "10:00:01" << "10:00:02";
        QTest::newRow("bad CRC is no answer")
            << "open crc@10:00:02" << C::Silent << "" << "10:00:02";
        QTest::newRow("answering again")
            << "open ok@10:00:01 timeout@10:00:03 ok@10:00:09" << C::Answering << "10:00:09"
            << "";
        QTest::newRow("a refusal is an answer")
            << "open timeout@10:00:01 exception@10:00:02" << C::Answering << "10:00:02" << "";
        QTest::newRow("nothing sent changes nothing")
            << "open ok@10:00:01 busy@10:00:02 notopen@10:00:03 aborted@10:00:04"
            << C::Answering << "10:00:01" << "";
        QTest::newRow("closed") << "open ok@10:00:01 close" << C::NotOpen << "10:00:01" << "";
        QTest::newRow("outcomes on a closed port do not count")
            << "open close timeout@10:00:02" << C::NotOpen << "" << "";
        QTest::newRow("unplugged") << "open ok@10:00:01 lost" << C::PortLost << "10:00:01" << "";
        QTest::newRow("lost during an exchange")
            << "open ok@10:00:01 gone@10:00:02" << C::PortLost << "10:00:01" << "";
        QTest::newRow("lost stays lost when closed")
            << "open lost close" << C::PortLost << "" << "";
        QTest::newRow("reopened after loss") << "open ok@10:00:01 lost open" << C::Open << ""
                                             << "";
        QTest::newRow("reopened forgets the old port")
            << "open ok@10:00:01 timeout@10:00:02 close open" << C::Open << "" << "";
    }
    void conditions() {
        QFETCH(QString, steps);
        QFETCH(LinkCondition, condition);
        QFETCH(QString, lastReply);
        QFETCH(QString, silentSince);
        const LinkStatus s = run(steps).status();
        QCOMPARE(s.condition, condition);
        QCOMPARE(s.lastReply, lastReply.isEmpty() ? QDateTime() : at(lastReply));
        QCOMPARE(s.silentSince, silentSince.isEmpty() ? QDateTime() : at(silentSince));
    }

    // The window redraws only on a change: a repeated time-out is none, a new reply is.
    void reportsChanges() {
        QList<bool> changes;
        run("open open ok@10:00:01 ok@10:00:01 ok@10:00:02 timeout@10:00:03 timeout@10:00:04 "
            "close close",
            &changes);
        QCOMPARE(changes, (QList<bool>{true, false, true, false, true, true, false, true, false}));
    }

    void texts_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("closed") << "" << "COM1 (/dev/ttyUSB0): not open"
                                << "COM1 (/dev/ttyUSB0)：未打开";
        QTest::newRow("answering") << "open ok@10:15:03"
                                   << "COM1 (/dev/ttyUSB0): answering, last reply 10:15:03"
                                   << "COM1 (/dev/ttyUSB0)：有应答，最后应答 10:15:03";
        QTest::newRow("silent") << "open ok@10:15:03 timeout@10:15:04"
                                << "COM1 (/dev/ttyUSB0): no answer since 10:15:04"
                                << "COM1 (/dev/ttyUSB0)：自 10:15:04 起无应答";
        QTest::newRow("lost") << "open lost" << "COM1 (/dev/ttyUSB0): port lost"
                              << "COM1 (/dev/ttyUSB0)：端口丢失";
    }
    void texts() {
        QFETCH(QString, steps);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        PortMap map;
        map.applyText("COM1=/dev/ttyUSB0");
        const LinkStatus s = run(steps).status();
        QCOMPARE(linkStatusText(s, linkPortText("COM1", map, Language::English), Language::English),
                 english);
        QCOMPARE(linkStatusText(s, linkPortText("COM1", map, Language::Chinese), Language::Chinese),
                 chinese);
    }

    void portTexts() {
        PortMap map;
        map.applyText("COM3=/dev/ttyUSB2");
        QCOMPARE(linkPortText("COM3", map, Language::English), QString("COM3 (/dev/ttyUSB2)"));
        QCOMPARE(linkPortText("/dev/pts/4", map, Language::English), QString("/dev/pts/4"));
        QCOMPARE(linkPortText("tcp://10.0.0.5:502", map, Language::English),
                 QString("tcp://10.0.0.5:502"));
        QCOMPARE(linkPortText("", map, Language::English), QString("No port"));
        LinkCounters c;
        c.sent = 12, c.accepted = 9, c.timeouts = 2, c.rejected = 1;
        QCOMPARE(linkCountersText(c, Language::English),
                 QString("Sent 12, answered 9, time-outs 2, rejected 1"));
        QCOMPARE(linkCountersText(c, Language::Chinese), QString("发送 12，应答 9，超时 2，拒收 1"));
    }

    // The last fault of a failed read leads the diagnosis to its cause.
    void faultsDiagnosed_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("finding");
        QTest::newRow("time-out") << int(LinkError::Timeout) << int(Finding::NoBytes);
        QTest::newRow("not open") << int(LinkError::NotOpen) << int(Finding::NoBytes);
        QTest::newRow("wrong length") << int(LinkError::WrongLength) << int(Finding::Garbled);
        QTest::newRow("bad CRC") << int(LinkError::BadCrc) << int(Finding::Garbled);
        QTest::newRow("exception") << int(LinkError::Exception) << int(Finding::Refused);
        QTest::newRow("port lost") << int(LinkError::PortLost) << int(Finding::PortLost);
    }
    void faultsDiagnosed() {
        QFETCH(int, error);
        QFETCH(int, finding);
        LinkFault fault{LinkError(error), 0, 0, 2};
        const Diagnosis d = diagnose(tallyOfFault(fault), 1, Language::English);
        QCOMPARE(int(d.finding), finding);
        QVERIFY(!d.advice.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLinkWatch)
#include "tst_link_watch.moc"

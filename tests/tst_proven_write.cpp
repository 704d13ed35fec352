// The proven write against the virtual module, without a window or a console: how each
// write ends, what it records, which hooks it calls, and what the session's last
// verification holds afterwards (a new proof, the earlier one, or none).
#include "config/config_model.h"
#include "config/production_record.h"
#include "in_process_modules.h"
#include "link/port_map.h"
#include "session/proven_write.h"
#include "session/service_session.h"

#include <QSignalSpy>
#include <QTest>

using namespace trv;
using trv::test::InProcessModules;

Q_DECLARE_METATYPE(trv::WriteScope)
Q_DECLARE_METATYPE(trv::WriteStop)
Q_DECLARE_METATYPE(trv::ProvenWriteResult::Outcome)

class TestProvenWrite : public QObject {
    Q_OBJECT

    std::unique_ptr<InProcessModules> m_sim;
    std::unique_ptr<ServiceSession> m_session;

    // A module that holds the pages' configuration, proven once: the earlier proof.
    void startProven() {
        m_sim = std::make_unique<InProcessModules>(QStringList{"--no-pacing", "--version", "20"});
        QVERIFY(m_sim->start());
        m_session = std::make_unique<ServiceSession>(Language::English);
        PortMap ports;
        ports.applyText("COM1=" + m_sim->device());
        m_session->link().setPortMap(ports);
        m_session->setPort(QStringLiteral("COM1"));
        m_session->config().Stand_Value();
        QVERIFY(m_session->openPort());
        const ConfigWriteResult written = m_session->writeConfiguration();
        QCOMPARE(written.outcome, ConfigWriteResult::Outcome::Completed);
        QCOMPARE(m_session->verifyConfiguration(written.sentImage).outcome,
                 VerifyResult::Outcome::Match);
        m_sim->control("writes"); // read, so the next reading holds only this test's writes
    }
    QStringList writes() { return m_sim->control("writes").mid(3).split(' ', Qt::SkipEmptyParts); }

private slots:
    void cleanup() {
        m_session.reset();
        m_sim.reset();
    }

    void outcomes_data() {
        QTest::addColumn<WriteScope>("scope");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<bool>("change");          // Gens_OV_HScroll (parameter 23) to 300
        QTest::addColumn<QStringList>("controls"); // to the module before the write
        QTest::addColumn<int>("stopAfter");        // the stop hook fires after N registers
        QTest::addColumn<ProvenWriteResult::Outcome>("outcome");
        QTest::addColumn<WriteStop>("stop");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("hooks");   // the hooks called, in order
        QTest::addColumn<QString>("keyword"); // the record's verification
        QTest::addColumn<QString>("proof");   // the last verification: new, kept or none
        QTest::addColumn<QString>("text");    // the start of its statement

        using O = ProvenWriteResult::Outcome;
        const auto full = WriteScope::Full;
        const auto changes = WriteScope::ChangesOnly;
        QTest::newRow("full, verified") << full << true << true << QStringList{} << -1 << O::Proven
                                        << WriteStop::None << 177 << "written verifying"
                                        << "match"
                                        << "new"
                                        << "Verified: all 177";
        QTest::newRow("full, not verified: no proof stands")
            << full << false << true << QStringList{} << -1 << O::Written << WriteStop::None << 177
            << "written"
            << "not-requested"
            << "none"
            << "Not verified";
        QTest::newRow("full, register 23 stuck")
            << full << true << true << QStringList{"stuck 23"} << -1 << O::NotProven
            << WriteStop::None << 177 << "written verifying"
            << "mismatch"
            << "new"
            << "Verification failed";
        QTest::newRow("full, read-back silent")
            << full << true << false << QStringList{"fault silence 1 after 178"} << -1
            << O::NotProven << WriteStop::None << 177 << "written verifying"
            << "read-failed"
            << "new"
            << "Verification failed";
        QTest::newRow("full, stopped after 5 registers")
            << full << true << true << QStringList{} << 5 << O::Stopped << WriteStop::Interrupted
            << 5 << ""
            << "not-requested"
            << "none"
            << "Not verified";
        QTest::newRow("full, shared line: nothing sent")
            << full << true << true << QStringList{"shared"} << -1 << O::Stopped
            << WriteStop::Refused << 0 << ""
            << "not-requested"
            << "kept"
            << "Verified: all 177";
        QTest::newRow("changes, one register")
            << changes << false << true << QStringList{} << -1 << O::Proven << WriteStop::None << 1
            << "written verifying"
            << "match"
            << "new"
            << "1 registers written (changes only). Verified: all 177";
        QTest::newRow("changes, nothing differs")
            << changes << false << false << QStringList{} << -1 << O::Proven << WriteStop::None << 0
            << "written verifying"
            << "match"
            << "new"
            << "The module already holds this configuration: nothing was written. Verified";
        QTest::newRow("changes, module silent: nothing sent")
            << changes << false << true << QStringList{"fault silence"} << -1 << O::Stopped
            << WriteStop::ReadFailed << 0 << ""
            << "not-requested"
            << "kept"
            << "Verified: all 177";
        QTest::newRow("changes, stopped before the first register")
            << changes << false << true << QStringList{} << 0 << O::Stopped
            << WriteStop::Interrupted << 0 << ""
            << "not-requested"
            << "kept"
            << "Verified: all 177";
    }
    void outcomes() {
        QFETCH(WriteScope, scope);
        QFETCH(bool, verify);
        QFETCH(bool, change);
        QFETCH(QStringList, controls);
        QFETCH(int, stopAfter);
        QFETCH(ProvenWriteResult::Outcome, outcome);
        QFETCH(WriteStop, stop);
        QFETCH(int, written);
        QFETCH(QString, hooks);
        QFETCH(QString, keyword);
        QFETCH(QString, proof);
        QFETCH(QString, text);
        startProven();
        if (change)
            QVERIFY(m_session->config().setValue(u"Gens_OV_HScroll", 300));
        for (const QString &line : controls) {
            if (line == "shared")
                m_session->setLineModules({1, 2});
            else
                QCOMPARE(m_sim->control(line), QString("ok"));
        }

        ProvenWriteRequest request;
        request.scope = scope;
        request.verify = verify;
        request.items = *m_session->config().encode();
        QStringList called;
        int asked = 0;
        ProvenWriteHooks h;
        h.write.stopRequested = [&] { return stopAfter >= 0 && asked++ >= stopAfter; };
        h.written = [&](const ProvenWriteResult &r) {
            called << "written";
            QCOMPARE(r.registersWritten, written); // before the read-back
        };
        h.verifying = [&] { called << "verifying"; };
        QSignalSpy changed(m_session.get(), &ServiceSession::verificationChanged);

        const ProvenWriteResult r = writeProven(*m_session, request, h);
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.stop, stop);
        QCOMPARE(r.registersWritten, written);
        QCOMPARE(int(writes().size()), written);
        QCOMPARE(called.join(' '), hooks);
        QCOMPARE(r.verification.has_value(), hooks.contains("verifying"));

        ProductionRecord record;
        record.verification = QStringLiteral("not-requested");
        recordProvenWrite(r, &record);
        QCOMPARE(record.verification, keyword);
        QCOMPARE(record.registersWritten, written);
        if (stop != WriteStop::Refused && stop != WriteStop::ReadFailed)
            QCOMPARE(record.moduleVersion, std::optional<int16_t>(20));
        if (keyword == "mismatch") {
            QCOMPARE(record.mismatchParameters, QList<int>{23});
            QCOMPARE(record.mismatches.size(), 1);
        }

        const auto &last = m_session->lastVerification();
        QCOMPARE(last.has_value(), proof != "none");
        QCOMPARE(changed.isEmpty(), proof == "kept");
        // A new proof is for the configuration of the pages, whatever was compared.
        if (proof == "new")
            QCOMPARE(last->configuration, *m_session->config().image());
        // Stated as the window's label states it.
        const QString statement =
            m_session->verificationText(last ? last->configuration : QByteArray());
        QVERIFY2(statement.startsWith(text), qPrintable(statement));
    }

    // Cancel between items: what went out stays in the module, so no earlier proof stands.
    void cancelLeavesNoProof() {
        startProven();
        ProvenWriteHooks h;
        h.write.cancelled = [] { return true; }; // asked after each item
        const ProvenWriteResult r = writeProven(*m_session, ProvenWriteRequest{}, h);
        QCOMPARE(r.stop, WriteStop::Cancelled);
        QVERIFY(r.registersWritten > 0);
        QCOMPARE(int(writes().size()), r.registersWritten);
        QVERIFY(!m_session->lastVerification());
    }

    // A read that fails says which exchange ended it: the module read before a write of
    // changes, and the read-back.
    void failedReadsKeepTheirFault_data() {
        QTest::addColumn<WriteScope>("scope");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("error"); // LinkError
        QTest::newRow("changes, silent")
            << WriteScope::ChangesOnly << "fault silence" << int(LinkError::Timeout);
        QTest::newRow("changes, bad CRC")
            << WriteScope::ChangesOnly << "fault badcrc" << int(LinkError::BadCrc);
        QTest::newRow("read-back, bad CRC")
            << WriteScope::Full << "fault badcrc 20 after 178" << int(LinkError::BadCrc);
    }
    void failedReadsKeepTheirFault() {
        QFETCH(WriteScope, scope);
        QFETCH(QString, fault);
        QFETCH(int, error);
        startProven();
        QCOMPARE(m_sim->control(fault), QString("ok"));
        m_session->setRetryHandler([](int, LinkError) { return false; });
        ProvenWriteRequest request;
        request.scope = scope;
        request.items = *m_session->config().encode();
        const ProvenWriteResult r = writeProven(*m_session, request);
        QCOMPARE(int(r.readFault.error), error);
        QVERIFY(r.outcome == ProvenWriteResult::Outcome::Stopped ||
                r.outcome == ProvenWriteResult::Outcome::NotProven);
    }
};

QTEST_GUILESS_MAIN(TestProvenWrite)
#include "tst_proven_write.moc"

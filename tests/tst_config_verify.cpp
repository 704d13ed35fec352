// Proven writes against the virtual module: read-back verification, writes of the
// changes only, and a module that echoes a write but keeps its old value.
#include "config/config_changes.h"
#include "config/config_image.h"
#include "config/config_model.h"
#include "config/parameter_table.h"
#include "config/config_transfer.h"
#include "config/config_verify.h"
#include "in_process_modules.h"
#include "link/serial_link.h"

#include <QTest>

using namespace trv;
using trv::test::InProcessModules;

namespace {

QStringList writesOf(InProcessModules &sim) {
    return sim.control("writes").mid(3).split(' ', Qt::SkipEmptyParts);
}

} // namespace

class TestConfigVerify : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<InProcessModules> m_sim;
    std::unique_ptr<SerialLink> m_link;
    std::unique_ptr<ConfigModel> m_model;

    void startSim(int version) {
        m_sim = std::make_unique<InProcessModules>(
            QStringList{"--no-pacing", "--version", QString::number(version)});
        QVERIFY(m_sim->start());
        m_link = std::make_unique<SerialLink>();
        QCOMPARE(m_link->openDevice(m_sim->device()), PortState::Usable);
        m_model = std::make_unique<ConfigModel>();
        m_model->Stand_Value();
    }
    QList<ConfigModel::EncodedItem> items() { return *m_model->encode(); }

private slots:
    void cleanup() {
        m_link.reset();
        m_sim.reset();
        m_model.reset();
    }

    void fullWriteVerifies_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<QString>("summary");
        QTest::newRow("2.0: everything comes back")
            << 20 << 0 << "Verified: all 177 registers read back as written.";
        QTest::newRow("1.6: no 170..181, no 60 Hz set")
            << 16 << 33
            << "Verified 144 of 177 registers: all read back as written. Module version 1.6 "
               "does not send back parameters 170 to 181 and the 60 Hz set, so 33 registers "
               "could not be verified.";
    }
    void fullWriteVerifies() {
        QFETCH(int, version);
        QFETCH(int, unreadable);
        startSim(version);
        QVERIFY(m_model->setValue(u"Gens_OV_HScroll", 300));
        QVERIFY(m_model->setText(u"Text1_5", "Pump house 3"));
        const ConfigWriteResult written = writeConfigItems(*m_link, items(), 1);
        QCOMPARE(written.outcome, ConfigWriteResult::Outcome::Completed);
        const VerifyResult v = verifyConfig(*m_link, 1, written.sentImage, Language::English);
        QCOMPARE(v.outcome, VerifyResult::Outcome::Match);
        QCOMPARE(v.unreadable(), unreadable);
        QTEST(verifySummary(v, Language::English), "summary");
        QCOMPARE(verifyKeyword(v), unreadable ? "partial-match" : "match");
        QVERIFY(verifyMismatchLines(v, Language::English).isEmpty());
    }

    // The new fault: the module echoes the write, so the write itself looks complete.
    void stuckRegisterIsNamed() {
        startSim(20);
        QCOMPARE(m_sim->control("stuck 23"), QString("ok"));
        QCOMPARE(m_sim->control("stuck 163"), QString("ok")); // first register of the description
        QVERIFY(m_model->setValue(u"Gens_OV_HScroll", 250));
        QVERIFY(m_model->setText(u"Text1_5", "AB"));
        const ConfigWriteResult written = writeConfigItems(*m_link, items(), 1);
        QCOMPARE(written.outcome, ConfigWriteResult::Outcome::Completed);
        QCOMPARE(written.registersWritten, 177);
        QVERIFY(writesOf(*m_sim).contains("23=250"));
        QCOMPARE(m_sim->control("get 75"), QString("ok 264"));

        const VerifyResult v = verifyConfig(*m_link, 1, written.sentImage, Language::English);
        QCOMPARE(v.outcome, VerifyResult::Outcome::Mismatch);
        QCOMPARE(v.diff.differingRegisters(), 2);
        QCOMPARE(verifySummary(v, Language::English),
                 "Verification failed: 2 parameters do not hold what was written.");
        QCOMPARE(verifyMismatchLines(v, Language::English),
                 QStringList({"Threshold / Generator Over Volts: sent 250 V, found 264 V",
                              "SMS / Configuration description: sent \"AB\", found \"\""}));
        const VerifyResult zh = verifyConfig(*m_link, 1, written.sentImage, Language::Chinese);
        QCOMPARE(verifyMismatchLines(zh, Language::Chinese).first(),
                 "阈值 / 发电过压：写入 250 V，读回 264 V");

        // Freed, the same write proves itself.
        QCOMPARE(m_sim->control("stuck none"), QString("ok"));
        writeConfigItems(*m_link, items(), 1);
        QCOMPARE(verifyConfig(*m_link, 1, written.sentImage, Language::English).outcome,
                 VerifyResult::Outcome::Match);
    }

    // A read-back that stops half way proves nothing.
    void verificationThatCannotRead_data() {
        QTest::addColumn<int>("passing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("version silent") << 0 << "no reply to the version read";
        QTest::newRow("block 2 silent") << 2 << "parameters 100..181 did not arrive";
        QTest::newRow("block 3 silent") << 3 << "the 60 Hz parameters did not arrive";
    }
    void verificationThatCannotRead() {
        QFETCH(int, passing);
        QFETCH(QString, reason);
        startSim(20);
        const QByteArray sent = *m_model->image();
        QCOMPARE(m_sim->control(QStringLiteral("fault silence 1 after %1").arg(passing)),
                 QString("ok"));
        const VerifyResult v = verifyConfig(*m_link, 1, sent, Language::English);
        QCOMPARE(v.outcome, VerifyResult::Outcome::ReadFailed);
        QVERIFY(v.found.isEmpty());
        QCOMPARE(verifyKeyword(v), "read-failed");
        QCOMPARE(verifySummary(v, Language::English),
                 "Verification failed: the configuration could not be read back (" + reason +
                     "). Nothing is proven.");
    }

    // A write that gives the module a new address is read back at that address.
    void newAddressIsFollowed() {
        startSim(20);
        QVERIFY(m_model->setValue(u"Soft_Addr_HScroll_1", 7));
        const ConfigWriteResult written = writeConfigItems(*m_link, items(), 1);
        QCOMPARE(written.outcome, ConfigWriteResult::Outcome::Completed);
        const VerifyResult v = verifyConfig(*m_link, 1, written.sentImage, Language::English);
        QCOMPARE(v.outcome, VerifyResult::Outcome::Match);
        QCOMPARE(int(v.address), 7);
        // A module that kept its old address still answers, and the difference shows.
        QCOMPARE(m_sim->control("stuck 71"), QString("ok"));
        QVERIFY(m_model->setValue(u"Soft_Addr_HScroll_0", 7));
        QVERIFY(m_model->setValue(u"Soft_Addr_HScroll_1", 9));
        const ConfigWriteResult again = writeConfigItems(*m_link, items(), 7);
        const VerifyResult kept = verifyConfig(*m_link, 7, again.sentImage, Language::English);
        QCOMPARE(int(kept.address), 7);
        QCOMPARE(verifyMismatchLines(kept, Language::English),
                 QStringList{"Module / Module Address: sent 9, found 7"});
    }

    void changedOnlyWritesTheDifferences() {
        startSim(20);
        QCOMPARE(writeConfigItems(*m_link, items(), 1).outcome,
                 ConfigWriteResult::Outcome::Completed);
        writesOf(*m_sim);
        QVERIFY(m_model->setValue(u"Gens_LV_HScroll", 95));
        QVERIFY(m_model->setText(u"Text1_3", "99"));
        QList<int> progress;
        ConfigWriteHooks hooks;
        hooks.progress = [&](int p) { progress << p; };
        const ChangedWriteResult r =
            writeChangedOnly(*m_link, items(), 1, Language::English, hooks);
        QCOMPARE(r.outcome, ChangedWriteResult::Outcome::Completed);
        QCOMPARE(writesOf(*m_sim), QStringList({"24=95", "141=14649"}));
        QCOMPARE(r.registersWritten, 2);
        QCOMPARE(progress, (QList<int>{50, 100}));
        QCOMPARE(r.before.differingCount(), 2);
        QCOMPARE(diffLine(r.before.differing()[0]),
                 "Threshold / Generator Under Volts: 88 V -> 95 V");
        QCOMPARE(verifyConfig(*m_link, 1, r.sentImage, Language::English).outcome,
                 VerifyResult::Outcome::Match);
        // Nothing left to change: nothing is written.
        const ChangedWriteResult none = writeChangedOnly(*m_link, items(), 1, Language::English);
        QCOMPARE(none.outcome, ChangedWriteResult::Outcome::Completed);
        QVERIFY(none.changed.isEmpty());
        QVERIFY(writesOf(*m_sim).isEmpty());
    }

    // Below 1.7 the module sends no 170..181 and no 60 Hz set: they are written where the
    // configuration differs from what a read of it shows (0 on a slider that takes 0, the
    // blanks of an empty description), and the verification compares what it can.
    void changedOnlyOnAShortModule() {
        startSim(16);
        const ChangedWriteResult first = writeChangedOnly(*m_link, items(), 1, Language::English);
        QCOMPARE(first.outcome, ChangedWriteResult::Outcome::Completed);
        writesOf(*m_sim);
        const ChangedWriteResult r = writeChangedOnly(*m_link, items(), 1, Language::English);
        QStringList expected;
        for (const ConfigModel::EncodedItem &item : items()) {
            const ParameterRow &row = *parameterRow(item.parameter);
            if (item.parameter >= SixtyHzFirstParameter && row.min == 0 && item.values[0] != 0)
                expected << QStringLiteral("%1=%2").arg(item.parameter).arg(item.values[0]);
        }
        QVERIFY(!expected.isEmpty());
        QCOMPARE(writesOf(*m_sim), expected);
        QCOMPARE(r.registersWritten, int(expected.size()));
        const VerifyResult v = verifyConfig(*m_link, 1, r.expectedImage, Language::English);
        QCOMPARE(v.outcome, VerifyResult::Outcome::Match);
        QCOMPARE(v.unreadable(), 12 + 21);
    }

    void changedOnlyStops_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<ChangedWriteResult::Outcome>("outcome");
        QTest::addColumn<int>("written");
        using O = ChangedWriteResult::Outcome;
        // The read is version + 3 blocks; then the two writes.
        QTest::newRow("read stops at block 1") << "fault silence 1 after 1" << O::ReadFailed << 0;
        QTest::newRow("second write not echoed") << "fault silence 1 after 5" << O::Failed << 1;
    }
    void changedOnlyStops() {
        QFETCH(QString, fault);
        QFETCH(ChangedWriteResult::Outcome, outcome);
        QFETCH(int, written);
        startSim(20);
        writeConfigItems(*m_link, items(), 1);
        writesOf(*m_sim);
        QVERIFY(m_model->setValue(u"Gens_LV_HScroll", 95));
        QVERIFY(m_model->setValue(u"Gens_OV_HScroll", 300));
        QCOMPARE(m_sim->control(fault), QString("ok"));
        m_link->setRetryHandler([](int, LinkError) { return false; });
        const ChangedWriteResult r = writeChangedOnly(*m_link, items(), 1, Language::English);
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.registersWritten, written);
        // The silenced write reached the module; only its echo was lost.
        QCOMPARE(int(writesOf(*m_sim).size()),
                 outcome == ChangedWriteResult::Outcome::Failed ? 2 : 0);
    }
};

QTEST_GUILESS_MAIN(TestConfigVerify)
#include "tst_config_verify.moc"

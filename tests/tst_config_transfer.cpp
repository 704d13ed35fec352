// Reading and writing the whole configuration against the virtual module.
#include "config/config_changes.h"
#include "config/config_sources.h"
#include "config/config_image.h"
#include "config/config_model.h"
#include "config/config_transfer.h"
#include "ctl_process.h"
#include "in_process_modules.h"
#include "link/serial_link.h"
#include "sim_process.h"

#include <QTemporaryDir>
#include <QTest>

using namespace trv;
using trv::test::VirtualModules;

namespace {

// "rx 01 03 00 32 00 01 .." trace lines as "3/50/1".
QStringList requestsIn(const QStringList &trace)
{
    QStringList out;
    for (const QString &line : trace) {
        if (!line.startsWith("rx "))
            continue;
        const QByteArray f = QByteArray::fromHex(line.mid(3).toLatin1());
        out << QStringLiteral("%1/%2/%3")
                   .arg(int(f[1]))
                   .arg(uint8_t(f[2]) << 8 | uint8_t(f[3]))
                   .arg(uint8_t(f[4]) << 8 | uint8_t(f[5]));
    }
    return out;
}

// The registers of a write in order, as "R=V".
QStringList flatten(const QList<ConfigModel::EncodedItem> &items)
{
    QStringList out;
    for (const auto &item : items)
        for (int i = 0; i < item.values.size(); ++i)
            out << QStringLiteral("%1=%2").arg(item.parameter + i).arg(item.values[i]);
    return out;
}

QStringList writesOf(VirtualModules &sim)
{
    const QString answer = sim.control("writes");
    return answer.mid(3).split(' ', Qt::SkipEmptyParts);
}

} // namespace

class TestConfigTransfer : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<VirtualModules> m_sim;
    std::unique_ptr<SerialLink> m_link;

    // The module in this process; trv572-sim on a pseudo-terminal for a tool run as a
    // process of its own.
    enum class Where { InProcess, Trv572Sim };
    void startSim(int version, Where where = Where::InProcess)
    {
        const QStringList args{"--no-pacing", "--trace", "--version", QString::number(version)};
        if (where == Where::InProcess)
            m_sim = std::make_unique<test::InProcessModules>(args);
        else
            m_sim = std::make_unique<test::SimProcess>(args);
        QVERIFY(m_sim->start());
        m_link = std::make_unique<SerialLink>();
        QCOMPARE(m_link->openDevice(m_sim->device()), PortState::Usable);
    }

private slots:
    void cleanup()
    {
        m_link.reset();
        m_sim.reset();
    }

    void readVariants_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("requests");
        const QStringList shortRead{"3/50/1", "3/52/100", "3/152/70"};
        const QStringList longRead{"3/50/1", "3/52/100", "3/152/82", "3/500/21"};
        QTest::newRow("1.6: short block 2, no 60 Hz set") << 16 << shortRead;
        QTest::newRow("1.7") << 17 << longRead;
        QTest::newRow("1.9") << 19 << longRead;
        QTest::newRow("2.0") << 20 << longRead;
    }
    void readVariants()
    {
        QFETCH(int, version);
        QFETCH(QStringList, requests);
        startSim(version);
        // Values that differ from every default, so a misplaced block shows.
        QCOMPARE(m_sim->control("set 75 600"), QString("ok"));  // parameter 23
        QCOMPARE(m_sim->control("set 233 4321"), QString("ok")); // parameter 181
        QCOMPARE(m_sim->control("set 520 77"), QString("ok"));

        const ConfigReadResult read = readConfigImage(*m_link, 1);
        QCOMPARE(read.outcome, ConfigReadResult::Outcome::Ok);
        QCOMPARE(int(*read.version), version);
        QCOMPARE(read.image.size(), ConfigImageSize);
        m_sim->control("writes");
        QCOMPARE(requestsIn(m_sim->trace()), requests);

        const bool shortModule = version <= 16;
        for (int n = 0; n <= 520; n = n == 181 ? 500 : n + 1) {
            const int reg = n < 500 ? 52 + n : n;
            const bool carried = n < 170 || !shortModule;
            const QString expected =
                carried ? m_sim->control(QStringLiteral("get %1").arg(reg)).mid(3) : "0";
            QCOMPARE(QString::number(imageWord(read.image, imageOffset(n))), expected);
        }
    }

    // A block that does not arrive fails the read: nothing may be decoded from zeros.
    void partialReadFails_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("passing");
        QTest::addColumn<ConfigReadResult::Outcome>("outcome");
        using O = ConfigReadResult::Outcome;
        QTest::newRow("2.0, version silent") << 20 << 0 << O::VersionFailed;
        QTest::newRow("2.0, block 1 silent") << 20 << 1 << O::Block1Failed;
        QTest::newRow("2.0, block 2 silent") << 20 << 2 << O::Block2Failed;
        QTest::newRow("2.0, block 3 silent") << 20 << 3 << O::Block3Failed;
        QTest::newRow("1.6, block 2 silent") << 16 << 2 << O::Block2Failed;
    }
    void partialReadFails()
    {
        QFETCH(int, version);
        QFETCH(int, passing);
        QFETCH(ConfigReadResult::Outcome, outcome);
        startSim(version);
        QCOMPARE(m_sim->control(QStringLiteral("fault silence 1 after %1").arg(passing)),
                 QString("ok"));
        const ConfigReadResult read = readConfigImage(*m_link, 1);
        QCOMPARE(read.outcome, outcome);
        QVERIFY(read.image.isEmpty());
        QCOMPARE(read.version.has_value(), passing > 0);
    }

    void writeSendsEveryRegisterInOrder()
    {
        startSim(20);
        ConfigModel model;
        model.Stand_Value();
        QVERIFY(model.setValue(u"Gens_OV_HScroll", 600));
        QVERIFY(model.setText(u"Text1_0", "13800138000"));
        const QStringList expected = flatten(*model.encode());
        QCOMPARE(expected.size(), 177);
        QVERIFY(expected.contains("23=600"));

        QList<int> progress;
        ConfigWriteHooks hooks;
        hooks.progress = [&](int p) { progress << p; };
        const ConfigWriteResult result = writeConfig(*m_link, model, 1, hooks);
        QCOMPARE(result.outcome, ConfigWriteResult::Outcome::Completed);
        QCOMPARE(result.registersWritten, 177);
        QVERIFY(result.notWritten.isEmpty());
        QCOMPARE(writesOf(*m_sim), expected);
        QCOMPARE(m_sim->control("get 75"), QString("ok 600"));
        // The version read goes first; progress follows the main range only.
        QCOMPARE(requestsIn(m_sim->trace()).first(), QString("3/50/1"));
        QCOMPARE(progress.mid(0, 3), (QList<int>{0, 0, 1}));
        QCOMPARE(progress.last(), 90);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    }

    // Retry answers: a cancelled register of a text run ends only that run; a
    // cancelled numeric register ends the write.
    void cancelledRegisters_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<ConfigWriteResult::Outcome>("outcome");
        QTest::addColumn<QList<int>>("notWritten");
        using O = ConfigWriteResult::Outcome;
        QTest::newRow("register 110 of telephone 1") << 110 << O::Completed << QList<int>{108};
        QTest::newRow("register 121 of telephone 2") << 121 << O::Completed << QList<int>{119};
        QTest::newRow("register 170 of the description")
            << 170 << O::Completed << QList<int>{163};
        QTest::newRow("numeric parameter 20") << 20 << O::Failed << QList<int>{};
        QTest::newRow("60 Hz parameter 510") << 510 << O::Failed << QList<int>{};
    }
    void cancelledRegisters()
    {
        QFETCH(int, failing);
        QFETCH(ConfigWriteResult::Outcome, outcome);
        QFETCH(QList<int>, notWritten);
        startSim(20);
        ConfigModel model;
        model.Stand_Value();
        QVERIFY(model.setText(u"Text1_0", "12345678901234567890"));
        const QStringList all = flatten(*model.encode());
        int index = -1;
        for (int i = 0; i < all.size() && index < 0; ++i)
            if (all[i].startsWith(QString::number(failing) + "="))
                index = i;
        QVERIFY(index >= 0);
        // One reply for the version read, then the registers before the failing one.
        QCOMPARE(m_sim->control(QStringLiteral("fault silence 1 after %1").arg(index + 1)),
                 QString("ok"));
        int asked = 0;
        m_link->setRetryHandler([&](int, LinkError) {
            ++asked;
            return false;
        });
        const ConfigWriteResult result = writeConfig(*m_link, model, 1);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.notWritten, notWritten);
        QCOMPARE(asked, 1);

        QStringList expected = all;
        if (outcome == ConfigWriteResult::Outcome::Failed) {
            expected = all.mid(0, index + 1);
            QCOMPARE(result.failedParameter, failing);
        } else {
            // The rest of the run is skipped; the next item goes on.
            const auto *row = parameterRow(failing);
            const int runEnd = row->number + row->registers - 1;
            expected.erase(expected.begin() + index + 1,
                           expected.begin() + index + 1 + (runEnd - failing));
        }
        QCOMPARE(writesOf(*m_sim), expected);
    }

    // Several modules taking one broadcast write answer at once and garble its echo: the
    // write stops at that register, with no retry (a retry would be broadcast again).
    void garbledEchoStopsTheWrite_data() {
        QTest::addColumn<bool>("changedOnly");
        QTest::addColumn<int>("failing"); // full write: the parameter; changed only: the index
        QTest::newRow("full write, numeric parameter 20") << false << 20;
        QTest::newRow("full write, register 110 inside telephone 1") << false << 110;
        QTest::newRow("full write, 60 Hz parameter 510") << false << 510;
        QTest::newRow("changed only, the second changed register") << true << 1;
    }
    void garbledEchoStopsTheWrite() {
        QFETCH(bool, changedOnly);
        QFETCH(int, failing);
        startSim(20);
        ConfigModel model;
        model.Stand_Value();
        QVERIFY(model.setText(u"Text1_0", "12345678901234567890"));
        const auto items = model.encode();
        QVERIFY(items);
        QStringList all;
        int index = -1;
        int repliesBefore = 1; // the version read
        if (changedOnly) {
            const ConfigReadResult read = readConfigImage(*m_link, 1);
            QCOMPARE(read.outcome, ConfigReadResult::Outcome::Ok);
            for (const RegisterWrite &w :
                 changedRegisters(*items, moduleImageAsStored(read.image, Coverage::ofModule(20),
                                                          Language::English)))
                all << QStringLiteral("%1=%2").arg(w.parameter).arg(w.value);
            QVERIFY(all.size() > failing);
            index = failing;
            failing = all[index].section('=', 0, 0).toInt();
            repliesBefore = 4; // version and the three blocks
        } else {
            all = flatten(*items);
            for (int i = 0; i < all.size() && index < 0; ++i)
                if (all[i].startsWith(QString::number(failing) + "="))
                    index = i;
            QVERIFY(index >= 0);
        }
        QCOMPARE(
            m_sim->control(QStringLiteral("fault badcrc 1 after %1").arg(repliesBefore + index)),
            QString("ok"));
        int asked = 0;
        m_link->setRetryHandler([&](int, LinkError) { return ++asked, true; });

        Failure error;
        int failedParameter = -1;
        int written = -1;
        if (changedOnly) {
            const ChangedWriteResult r = writeChangedOnly(*m_link, *items, 1, Language::English);
            QCOMPARE(r.outcome, ChangedWriteResult::Outcome::Collision);
            error = r.error;
            failedParameter = r.failedParameter;
            written = r.registersWritten;
        } else {
            const ConfigWriteResult r = writeConfigItems(*m_link, *items, 1);
            QCOMPARE(r.outcome, ConfigWriteResult::Outcome::Collision);
            QCOMPARE(r.notWritten, QList<int>());
            error = r.error;
            failedParameter = r.failedParameter;
            written = r.registersWritten;
        }
        QCOMPARE(failedParameter, failing);
        QCOMPARE(written, index);
        QCOMPARE(asked, 0);
        QCOMPARE(writesOf(*m_sim), all.mid(0, index + 1)); // nothing after it
        const QString text = error.text(Language::English);
        QVERIFY2(text.contains(QStringLiteral("register %1").arg(failing)), qPrintable(text));
        QVERIFY2(text.contains("several modules may have answered"), qPrintable(text));
        QVERIFY(!error.text(Language::Chinese).isEmpty());
    }

    // A stop (a signal, the program closing) ends the write between two registers, also in
    // the middle of a text run (Cancel would finish the run); a register that fails once the
    // stop was asked for ends it too, named, whatever its kind.
    void stopEndsBetweenRegisters_data()
    {
        QTest::addColumn<bool>("changedOnly");
        QTest::addColumn<int>("at");       // full write: the parameter; changed only: the index
        QTest::addColumn<bool>("failing"); // the register at "at" gets no echo, and the stop
                                           // comes while it waits
        QTest::newRow("full write, before parameter 20") << false << 20 << false;
        QTest::newRow("full write, inside telephone 1") << false << 110 << false;
        QTest::newRow("full write, before the first register") << false << 0 << false;
        QTest::newRow("full write, register 110 unechoed") << false << 110 << true;
        QTest::newRow("full write, parameter 20 unechoed") << false << 20 << true;
        QTest::newRow("changed only, before the second") << true << 1 << false;
        QTest::newRow("changed only, the second unechoed") << true << 1 << true;
    }
    void stopEndsBetweenRegisters()
    {
        QFETCH(bool, changedOnly);
        QFETCH(int, at);
        QFETCH(bool, failing);
        startSim(20);
        ConfigModel model;
        model.Stand_Value();
        QVERIFY(model.setText(u"Text1_0", "12345678901234567890"));
        const auto items = model.encode();
        QVERIFY(items);
        QStringList all;
        int index = -1;
        int repliesBefore = 1; // the version read
        if (changedOnly) {
            const ConfigReadResult read = readConfigImage(*m_link, 1);
            for (const RegisterWrite &w :
                 changedRegisters(*items, moduleImageAsStored(read.image, Coverage::ofModule(20),
                                                          Language::English)))
                all << QStringLiteral("%1=%2").arg(w.parameter).arg(w.value);
            index = at;
            repliesBefore = 4;
        } else {
            all = flatten(*items);
            for (int i = 0; i < all.size() && index < 0; ++i)
                if (all[i].startsWith(QString::number(at) + "="))
                    index = i;
        }
        QVERIFY(index >= 0 && index < all.size());
        const int parameter = all[index].section('=', 0, 0).toInt();

        bool stop = false;
        int checks = 0;
        ConfigWriteHooks hooks;
        hooks.stopRequested = [&] { return stop || (!failing && checks++ >= index); };
        if (failing) {
            QCOMPARE(m_sim->control(
                         QStringLiteral("fault silence 1 after %1").arg(repliesBefore + index)),
                     QString("ok"));
            // As trv572ctl does: the stop declines the retry.
            m_link->setRetryHandler([&](int, LinkError) {
                stop = true;
                return false;
            });
        }
        int written = -1;
        int planned = -1;
        int failedParameter = -2;
        if (changedOnly) {
            const ChangedWriteResult r =
                writeChangedOnly(*m_link, *items, 1, Language::English, hooks);
            QCOMPARE(r.outcome, ChangedWriteResult::Outcome::Interrupted);
            written = r.registersWritten;
            planned = int(r.changed.size());
            failedParameter = r.failedParameter;
        } else {
            const ConfigWriteResult r = writeConfigItems(*m_link, *items, 1, hooks);
            QCOMPARE(r.outcome, ConfigWriteResult::Outcome::Interrupted);
            QCOMPARE(r.notWritten, QList<int>());
            written = r.registersWritten;
            planned = r.registersPlanned;
            failedParameter = r.failedParameter;
        }
        QCOMPARE(planned, int(all.size()));
        QCOMPARE(written, index);
        QCOMPARE(failedParameter, failing ? parameter : -1);
        // The unechoed register went out once; nothing after it.
        QCOMPARE(writesOf(*m_sim), all.mid(0, index + (failing ? 1 : 0)));
    }

    void cliReadThenWrite()
    {
        startSim(20, Where::Trv572Sim);
        m_link.reset(); // the command-line tool opens the port itself
        QCOMPARE(m_sim->control("set 75 555"), QString("ok"));
        QTemporaryDir dir;
        const QString file = dir.filePath("module.Qcf");
        auto run = [&](const QStringList &args) {
            const test::CtlRun r =
                test::runCtl(QStringList{"--port", m_sim->device()} + args, {}, 30000);
            return std::pair{r.code, r.err};
        };
        auto [code, err] = run({"read-config", "-o", file});
        QCOMPARE(code, 0);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        QCOMPARE(text.size(), 1025);
        QCOMPARE(text.mid(10 + 5 * 23, 5), QByteArray("00555"));

        m_sim->control("writes");
        std::tie(code, err) = run({"write-config", file});
        QCOMPARE(code, 0);
        const QStringList writes = writesOf(*m_sim);
        QCOMPARE(writes.size(), 177);
        QVERIFY(writes.contains("23=555"));
        QVERIFY(err.contains("100%"));

        // A module that stops answering: no retries asked for, so the write fails.
        QCOMPARE(m_sim->control("fault silence 1 after 5"), QString("ok"));
        std::tie(code, err) = run({"--retries", "0", "write-config", file});
        QCOMPARE(code, 1);
        QVERIFY2(err.contains("not echoed"), qPrintable(err));
        // With a retry the same fault is overcome.
        QCOMPARE(m_sim->control("fault silence 1 after 5"), QString("ok"));
        std::tie(code, err) = run({"--retries", "1", "write-config", file});
        QCOMPARE(code, 0);
    }
};

QTEST_GUILESS_MAIN(TestConfigTransfer)
#include "tst_config_transfer.moc"

// trv572ctl monitor, command and the presets against the virtual module.
#include "ctl_process.h"
#include "sim_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

using trv::test::SimProcess;

namespace {

using Run = trv::test::CtlRun;

// The module on COM5, and nothing else.
QProcessEnvironment isolated(const QString &device) {
    return trv::test::isolatedPorts("COM5=" + device);
}

Run runCtl(const QString &device, const QStringList &args) {
    return trv::test::runCtl(QStringList{"--port", "COM5"} + args, "COM5=" + device);
}

// "NAME: text" lines -> map.
QMap<QString, QString> labels(const QString &out) {
    QMap<QString, QString> map;
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
        const int colon = line.indexOf(": ");
        if (colon < 0)
            map.insert(line.chopped(line.endsWith(':') ? 1 : 0), QString());
        else
            map.insert(line.left(colon), line.mid(colon + 2));
    }
    return map;
}

// One CSV line into its fields ('"' quotes a field holding ',', '"' or a line end).
QStringList csvFields(const QString &line) {
    QStringList fields{QString()};
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                fields.last() += c, ++i;
            else if (c == '"')
                quoted = false;
            else
                fields.last() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

} // namespace

class TestMonitorCli : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<SimProcess> m_sim;

private slots:
    void init() {
        m_sim = std::make_unique<SimProcess>(QStringList{"--no-pacing"});
        QVERIFY(m_sim->start());
    }
    void cleanup() { m_sim.reset(); }

    void monitorOnce_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("en") << "en"
                            << QStringList{"GENS_Freq_Label: 49.9",
                                           "Bat_Label: 24.3",
                                           "GRunTime_Label: 12345:07:05",
                                           "Run_Label_0: 12345:07:05",
                                           "StateDelay_Label: Wait stop 4  s",
                                           "ModInf_Ver_Label: Version 2.0",
                                           "SHUTDOWN_List: Over speed | Gens over freq",
                                           "WARN_List: GSM Err",
                                           "MAINS_State_List: ",
                                           "Input_1: closed",
                                           "Input_EmgStop: closed",
                                           "OUT2_LED: yellow",
                                           "NORMAL_Label: hidden"};
        QTest::newRow("zh") << "zh"
                            << QStringList{"StateDelay_Label: 等待发电机停稳 4  秒",
                                           "SHUTDOWN_List: 超速报警停机 | 过频报警停机",
                                           "WARN_List: GSM通讯失败", "GENS_Freq_Label: 49.9"};
    }
    void monitorOnce() {
        QFETCH(QString, lang);
        QFETCH(QStringList, expected);
        for (const char *line :
             {"set 13 499", "set 24 243", "set 42 1", "set 43 2345", "set 44 7", "set 45 5",
              "set 36 2", "set 34 13", "set 35 4", "alarm over-speed 1", "alarm over-freq 1",
              "alarm gsm-error 1", "bit 0 1", "bit 49 1", "bit 48 0", "bit 59 1"})
            QCOMPARE(m_sim->control(line), QString("ok"));
        const Run r =
            runCtl(m_sim->device(), {"--lang", lang, "monitor", "--once", "--format", "labels"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        for (const QString &line : expected)
            QVERIFY2(lines.contains(line), qPrintable(line + "\n---\n" + r.out));

        // Every label of both routines, each once.
        const auto map = labels(r.out);
        QCOMPARE(map.size(), lines.size());
        for (const char *name :
             {"GENS_ULN_Label_0", "GENS_ULN_Label_1", "GENS_ULN_Label_2", "GENS_Freq_Label",
              "Speed_Label",      "Bat_Label",        "D_Label",          "Label2_104",
              "Label2_106",       "StateDelay_Label", "GRunTime_Label",   "Run_Label_0",
              "Run_Label_1",      "ModInf_Ver_Label", "NORMAL_Label",     "Test_Misc_Lamp_0",
              "Test_Misc_Lamp_1", "Test_Misc_Lamp_4", "Test_Misc_Lamp_5", "Test_Lamp_2",
              "Test_Lamp_3",      "start_out_LED",    "fuel_out_LED",     "OUT1_LED",
              "OUT2_LED",         "OUT3_LED",         "OUT4_LED",         "Input_EmgStop",
              "Input_1",          "Input_2",          "Input_3",          "Input_4",
              "Input_5",          "GENS_State_List",  "MAINS_State_List", "WARN_List",
              "SHUTDOWN_List"})
            QVERIFY2(map.contains(name), name);
    }

    // Text for people: the phases the module's AC system has, in the view asked for, each
    // input and output under its function, the alarms in words.
    void textShowsWhatThePageShows_data() {
        QTest::addColumn<int>("acSystem"); // low byte of register 132
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("options");  // of monitor
        QTest::addColumn<QStringList>("expected"); // lines, blanks collapsed
        QTest::addColumn<QStringList>("absent");
        const QStringList none;
        const QStringList ll{"--line-to-line"};
        QTest::newRow("3 phase 4 wire")
            << 0 << "en" << none
            << QStringList{"Generator L1-N 231 V L2-N 232 V L3-N 233 V 49.9 Hz",
                           "Digital input 1: High temp input closed",
                           "Digital input 2: Low pressure input open",
                           "Digital output 2: Energized to stop on",
                           "SHUTDOWN Over speed",
                           "WARNING GSM Err",
                           "Module information Version 2.0"}
            << QStringList{"L1-L2", "_Label"};
        QTest::newRow("3 phase 4 wire, --line-to-line")
            << 0 << "en" << ll
            << QStringList{"Generator L1-L2 400 V L2-L3 401 V L3-L1 402 V 49.9 Hz"}
            << QStringList{"L1-N"};
        QTest::newRow("2 phase 3 wire")
            << 1 << "en" << none << QStringList{"Generator L1-N 231 V L2-N 232 V 49.9 Hz"}
            << QStringList{"L3", "L1-L2"};
        QTest::newRow("2 phase 3 wire, --line-to-line")
            << 1 << "en" << ll << QStringList{"Generator L1-L2 400 V 49.9 Hz"}
            << QStringList{"L1-N", "L3"};
        QTest::newRow("single phase")
            << 2 << "en" << none << QStringList{"Generator L1-N 231 V 49.9 Hz"}
            << QStringList{"L2", "L3"};
        QTest::newRow("single phase, --line-to-line: none to show")
            << 2 << "en" << ll << QStringList{"Generator L1-N 231 V 49.9 Hz"}
            << QStringList{"L2", "L3"};
        QTest::newRow("3 phase 3 wire: no neutral")
            << 3 << "en" << none
            << QStringList{"Generator L1-L2 400 V L2-L3 401 V L3-L1 402 V 49.9 Hz"}
            << QStringList{"L1-N"};
        QTest::newRow("zh") << 0 << "zh" << none
                            << QStringList{"发电机 L1-N 231 V L2-N 232 V L3-N 233 V 49.9 Hz",
                                           "开关量输入1：温度高报警输入 闭合", "停机 超速报警停机",
                                           "警告 GSM通讯失败"}
                            << QStringList{"SHUTDOWN"};
    }
    void textShowsWhatThePageShows() {
        QFETCH(int, acSystem);
        QFETCH(QString, lang);
        QFETCH(QStringList, options);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        for (const QString &line :
             {QString("set 132 %1").arg(acSystem), QString("set 7 231"), QString("set 8 232"),
              QString("set 9 233"), QString("set 10 400"), QString("set 11 401"),
              QString("set 12 402"), QString("set 13 499"), QString("alarm over-speed 1"),
              QString("alarm gsm-error 1"), QString("bit 49 1"), QString("bit 59 1")})
            QCOMPARE(m_sim->control(line), QString("ok"));
        const Run r =
            runCtl(m_sim->device(), QStringList{"--lang", lang, "monitor", "--once"} + options);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QStringList lines;
        for (const QString &line : r.out.split('\n', Qt::SkipEmptyParts))
            lines << line.simplified();
        for (const QString &line : expected)
            QVERIFY2(lines.contains(line), qPrintable(line + "\n---\n" + r.out));
        for (const QString &text : absent)
            QVERIFY2(!r.out.contains(text), qPrintable(text + "\n---\n" + r.out));
        // The phase-to-phase view asked of a system without it is said, not silently dropped.
        QCOMPARE(r.err.contains("single-phase"),
                 acSystem == 2 && options.contains("--line-to-line"));
    }

    // The state line keeps its text when the module's state is not one it shows: "State
    // delay" before any, the last one shown after.
    void stateLineKeepsItsText_data() {
        QTest::addColumn<QString>("delayKind"); // register 36
        QTest::addColumn<QString>("expected");
        QTest::newRow("kind 3") << "3"
                                << "State delay";
        QTest::newRow("kind 255") << "255"
                                  << "State delay";
        QTest::newRow("kind 2 shows the state") << "2"
                                                << "Wait stop 4  s";
    }
    void stateLineKeepsItsText() {
        QFETCH(QString, delayKind);
        QFETCH(QString, expected);
        for (const QString &line :
             {"set 36 " + delayKind, QString("set 34 13"), QString("set 35 4")})
            QCOMPARE(m_sim->control(line), QString("ok"));
        const Run r = runCtl(m_sim->device(), {"monitor", "--once", "--format", "labels"});
        QCOMPARE(r.code, 0);
        QCOMPARE(labels(r.out).value("StateDelay_Label"), expected);
    }

    void stateLineKeepsTheLastStateShown() {
        for (const char *line : {"set 36 2", "set 34 13", "set 35 4"})
            QCOMPARE(m_sim->control(line), QString("ok"));
        QProcess p;
        p.setProcessEnvironment(isolated(m_sim->device()));
        p.start(TRV572CTL_PATH, {"--port", "COM5", "monitor", "--format", "labels"});
        QVERIFY(p.waitForStarted());
        QString out;
        const auto blocks = [&] {
            out += QString::fromUtf8(p.readAllStandardOutput());
            return out.count("ModInf_Ver_Label: ");
        };
        QTRY_VERIFY_WITH_TIMEOUT(blocks() >= 1, 10000);
        QCOMPARE(m_sim->control("set 36 9"), QString("ok"));
        const int shown = blocks();
        QTRY_VERIFY_WITH_TIMEOUT(blocks() >= shown + 2, 10000);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(5000));
        out += QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(out.count("StateDelay_Label: "), out.count("ModInf_Ver_Label: "));
        QCOMPARE(out.count("StateDelay_Label: Wait stop 4  s\n"), out.count("ModInf_Ver_Label: "));
    }

    // --once names the read that failed and what arrived, whichever exchange came last.
    void onceTellsWhichReadFailed_data() {
        QTest::addColumn<QString>("fault"); // the caption read, then the measurement and status
        QTest::addColumn<QString>("message");
        QTest::newRow("measurement refused")
            << "exception 4 1 after 1"
            << "trv572ctl: measurement read failed: the module refused the request: Modbus "
               "exception 4 (device failure)\n";
        QTest::newRow("measurement one byte short")
            << "truncate 1 after 1"
            << "trv572ctl: measurement read failed: a reply of 108 bytes instead of 109\n";
        QTest::newRow("status with noise")
            << "noise 1 after 2"
            << "trv572ctl: status read failed: the module sent more bytes than one reply: at least "
               "16 bytes for a reply of 15\n";
        QTest::newRow("both silent")
            << "silence 2 after 1"
            << "trv572ctl: measurement read failed: no reply from the module: nothing arrived; "
               "status read failed: no reply from the module: nothing arrived\n";
    }
    void onceTellsWhichReadFailed() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QCOMPARE(m_sim->control("fault " + fault), QString("ok"));
        const Run r = runCtl(m_sim->device(), {"monitor", "--once"});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, message);
        QCOMPARE(r.out, QString());
    }

    // After an unplug the monitor waits for its own port, even when another port answers
    // the probe, and carries on there when the module is back.
    void reconnectsOnlyToItsPort() {
        SimProcess other({"--no-pacing", "--trace"});
        QVERIFY(other.start());
        QProcess p;
        p.setProcessEnvironment(
            trv::test::isolatedPorts("COM5=" + m_sim->device() + ";COM6=" + other.device()));
        // No --port: the first probed port, COM5.
        p.start(TRV572CTL_PATH, {"monitor", "--format", "labels"});
        QVERIFY(p.waitForStarted());
        QString out, err;
        const auto read = [&] {
            out += QString::fromUtf8(p.readAllStandardOutput());
            err += QString::fromUtf8(p.readAllStandardError());
        };
        QTRY_VERIFY_WITH_TIMEOUT((read(), out.contains("ModInf_Ver_Label: ")), 10000);
        QCOMPARE(m_sim->control("unplug"), QString("ok"));
        QTRY_VERIFY_WITH_TIMEOUT((read(), err.contains("no answer from the module")), 10000);
        // Several re-synchronising ticks, a second apart, go by with the module away.
        QTest::qWait(3500);
        QCOMPARE(other.control("get 50"), QString("ok 20"));
        QCOMPARE(other.trace(), QStringList());

        QVERIFY(m_sim->control("plug").startsWith("ok"));
        QTRY_VERIFY_WITH_TIMEOUT((read(), err.contains("the module answers again")), 10000);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(other.control("get 50"), QString("ok 20"));
        QCOMPARE(other.trace(), QStringList());
    }

    void monitorRepeatsUntilInterrupted() {
        QProcess p;
        p.setProcessEnvironment(isolated(m_sim->device()));
        p.start(TRV572CTL_PATH, {"--port", "COM5", "monitor"});
        QVERIFY(p.waitForStarted());
        QString out;
        // Two blocks, a second apart.
        QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(p.readAllStandardOutput()),
                                  out.count("  Module information  ") >= 2),
                                 10000);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // Each block headed by the time of its tick.
        const QStringList blocks = out.split("\n\n", Qt::SkipEmptyParts);
        QVERIFY(blocks.size() >= 2);
        for (const QString &block : blocks)
            QVERIFY2(
                QDateTime::fromString(block.section('\n', 0, 0), "yyyy-MM-dd HH:mm:ss").isValid(),
                qPrintable(block));
    }

    void monitorInterruptedWhileWaiting() {
        // A silent module: the monitor waits in an exchange when the signal comes.
        QCOMPARE(m_sim->control("fault silence"), QString("ok"));
        QProcess p;
        p.setProcessEnvironment(isolated(m_sim->device()));
        p.start(TRV572CTL_PATH, {"--port", "COM5", "monitor"});
        QVERIFY(p.waitForStarted());
        QString err;
        QTRY_VERIFY_WITH_TIMEOUT(
            (err += QString::fromUtf8(p.readAllStandardError()), err.contains("no answer")), 10000);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(3000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    // Three ticks: all read; the measurement read silent; the re-synchronisation that
    // follows reads no readings at all.
    void machineFormatsLeaveStaleReadingsEmpty() {
        for (const char *line : {"set 13 499", "alarm over-speed 1", "fault silence 1 after 3"})
            QCOMPARE(m_sim->control(line), QString("ok"));
        const Run json = runCtl(m_sim->device(), {"monitor", "--format", "json", "--count", "3"});
        QVERIFY2(json.finished && json.code == 0, qPrintable(json.err));
        const QStringList lines = json.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QList<QJsonObject> ticks;
        for (const QString &line : lines) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
            QVERIFY2(doc.isObject(), qPrintable(error.errorString() + ": " + line));
            ticks << doc.object();
            QVERIFY(QDateTime::fromString(ticks.last()["time"].toString(), Qt::ISODateWithMs)
                        .isValid());
        }
        QCOMPARE(ticks[0]["link"].toString(), QString("answering"));
        for (const QJsonObject &tick : ticks)
            QCOMPARE(tick["address"].toInt(), 1);
        QCOMPARE(ticks[0]["generator_frequency"].toDouble(), 49.9);
        QCOMPARE(ticks[0]["shutdowns"].toArray().first()["key"].toString(),
                 QString("shutdown_over_speed"));
        QCOMPARE(ticks[0]["shutdowns"].toArray().first()["text"].toString(), QString("Over speed"));
        QVERIFY(ticks[1]["generator_frequency"].isNull());
        QVERIFY(ticks[1]["battery_voltage"].isNull());
        QVERIFY(!ticks[1]["mode"].isNull());
        QVERIFY(ticks[1]["shutdowns"].isArray());
        QVERIFY(ticks[2]["generator_frequency"].isNull());
        QVERIFY(ticks[2]["mode"].isNull());
        QVERIFY(ticks[2]["shutdowns"].isNull());
        // The link's counters close the run on standard error, as mbpoll's statistics do.
        QVERIFY2(json.err.contains(QRegularExpression(
                     "^--- .*" + QRegularExpression::escape(m_sim->device()) + ".* ---$",
                     QRegularExpression::MultilineOption)),
                 qPrintable(json.err));
        QVERIFY2(json.err.contains(QRegularExpression(
                     "Sent ([0-9]+), answered ([0-9]+), time-outs 1, rejected 0\n$")),
                 qPrintable(json.err));

        QCOMPARE(m_sim->control("fault silence 1 after 3"), QString("ok"));
        const Run csv = runCtl(m_sim->device(),
                               {"monitor", "--format", "csv", "--count", "3", "--interval", "1"});
        QVERIFY2(csv.finished && csv.code == 0, qPrintable(csv.err));
        const QStringList rows = csv.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 4);
        const QStringList header = csvFields(rows[0]);
        QCOMPARE(header.mid(0, 3), (QStringList{"time", "address", "link"}));
        const int freq = header.indexOf("generator_frequency");
        const int mode = header.indexOf("mode");
        QVERIFY(freq > 2 && mode > 2);
        for (const QString &row : rows.mid(1)) {
            QCOMPARE(csvFields(row).size(), header.size());
            QCOMPARE(csvFields(row)[1], QString("1"));
        }
        QCOMPARE(csvFields(rows[1])[freq], QString("49.9"));
        QCOMPARE(csvFields(rows[2])[freq], QString());
        QVERIFY(!csvFields(rows[2])[mode].isEmpty());
        QCOMPARE(csvFields(rows[3])[mode], QString());
    }

    void eventsAsTheyHappen_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("expected"); // a piece of each line, in order
        QTest::newRow("text") << "text"
                              << QStringList{"Module 1  Alarm  Over speed", "Module 1  No answer",
                                             "Module 1  Answering"};
        QTest::newRow("json") << "json"
                              << QStringList{"{\"address\":1,\"key\":\"shutdown_over_speed\","
                                             "\"kind\":\"alarm_on\"",
                                             "{\"address\":1,\"key\":\"\",\"kind\":\"link_lost\"",
                                             "{\"address\":1,\"key\":\"\",\"kind\":\"link_back\""};
        QTest::newRow("csv") << "csv"
                             << QStringList{"time,address,kind,key,text",
                                            ",1,alarm_on,shutdown_over_speed,Over speed",
                                            ",1,link_lost,,", ",1,link_back,,"};
    }
    void eventsAsTheyHappen() {
        QFETCH(QString, format);
        QFETCH(QStringList, expected);
        // An alarm already set, then a tick with both reads silent, then the answer again.
        for (const char *line : {"alarm over-speed 1", "fault silence 2 after 3"})
            QCOMPARE(m_sim->control(line), QString("ok"));
        const Run r =
            runCtl(m_sim->device(), {"monitor", "--events", "--format", format, "--count", "3"});
        QVERIFY2(r.finished && r.code == 0, qPrintable(r.err));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].contains(expected[i]), qPrintable(lines[i]));
        if (format == "json") {
            for (const QString &line : lines)
                QVERIFY(QJsonDocument::fromJson(line.toUtf8()).isObject());
        }
    }

    void commandsAndPresets_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("control"); // what to ask the module afterwards
        QTest::addColumn<QString>("answer");
        QTest::newRow("command start") << QStringList{"command", "start"} << "commands"
                                       << "ok 0";
        QTest::newRow("command stop") << QStringList{"command", "stop"} << "commands"
                                      << "ok 1";
        QTest::newRow("command auto") << QStringList{"command", "auto"} << "commands"
                                      << "ok 3";
        QTest::newRow("command manual") << QStringList{"command", "manual"} << "commands"
                                        << "ok 4";
        QTest::newRow("set-hours 12 30") << QStringList{"set-hours", "12", "30"} << "writes"
                                         << "ok 192=0 193=12 194=30 195=0";
        QTest::newRow("set-hours 123456 0") << QStringList{"set-hours", "123456", "0"} << "writes"
                                            << "ok 192=12 193=3456 194=0 195=0";
        QTest::newRow("set-starts 0") << QStringList{"set-starts", "0"} << "writes"
                                      << "ok 196=0 197=0";
        QTest::newRow("set-starts 20001") << QStringList{"set-starts", "20001"} << "writes"
                                          << "ok 196=2 197=1";
        QTest::newRow("set-clock given")
            << QStringList{"set-clock", "2024-05-06 07:08:09"} << "writes"
            << "ok 200=24 201=5 202=6 203=7 204=8 205=9";
        QTest::newRow("set-clock in two words")
            << QStringList{"set-clock", "2000-01-01", "00:00:00"} << "writes"
            << "ok 200=0 201=1 202=1 203=0 204=0 205=0";
    }
    void commandsAndPresets() {
        QFETCH(QStringList, args);
        QFETCH(QString, control);
        QFETCH(QString, answer);
        const Run r = runCtl(m_sim->device(), args);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.count('\n'), 1);
        QCOMPARE(m_sim->control(control), answer);
    }

    void setClockFromThePc() {
        const QDate before = QDate::currentDate();
        const Run r = runCtl(m_sim->device(), {"set-clock", "pc"});
        QCOMPARE(r.code, 0);
        const QStringList writes = m_sim->control("writes").split(' ');
        QCOMPARE(writes.size(), 7);
        QCOMPARE(writes[1], QStringLiteral("200=%1").arg(before.year() - 2000));
        QCOMPARE(writes[6].left(4), QString("205="));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("clock before 2000")
            << QStringList{"set-clock", "1999-12-31 23:59:59"} << "" << 2 << "before the year 2000";
        QTest::newRow("clock not a date")
            << QStringList{"set-clock", "2024-13-01 00:00:00"} << "" << 2 << "not a valid date";
        QTest::newRow("clock missing") << QStringList{"set-clock"} << "" << 2 << "set-clock takes";
        QTest::newRow("minutes 60")
            << QStringList{"set-hours", "1", "60"} << "" << 2 << "run minutes: 60 is too large";
        QTest::newRow("hours negative")
            << QStringList{"set-hours", "-1", "0"} << "" << 2 << "not a whole number";
        QTest::newRow("hours beyond the registers")
            << QStringList{"set-hours", "655360000", "0"} << "" << 2 << "too large";
        QTest::newRow("starts letters")
            << QStringList{"set-starts", "12a"} << "" << 2 << "not a whole number";
        QTest::newRow("set-hours one argument")
            << QStringList{"set-hours", "5"} << "" << 2 << "HOURS and MINUTES";
        QTest::newRow("command test")
            << QStringList{"command", "test"} << "" << 2 << "unknown remote command";
        QTest::newRow("monitor bad option")
            << QStringList{"monitor", "--twice"} << "" << 2 << "only --once";
        QTest::newRow("monitor interval below a tick")
            << QStringList{"monitor", "--interval", "0.5"} << "" << 2 << "--interval takes";
        QTest::newRow("monitor interval not a number")
            << QStringList{"monitor", "--interval", "soon"} << "" << 2 << "--interval takes";
        QTest::newRow("monitor format unknown")
            << QStringList{"monitor", "--format", "xml"} << "" << 2 << "--format takes";
        QTest::newRow("--line-to-line with json")
            << QStringList{"monitor", "--format", "json", "--line-to-line"} << "" << 2
            << "--line-to-line goes with --format text";
        QTest::newRow("monitor count zero")
            << QStringList{"monitor", "--count", "0"} << "" << 2 << "--count takes";
        QTest::newRow("command unanswered")
            << QStringList{"command", "start"} << "silence" << 1 << "not answered";
        QTest::newRow("write unanswered")
            << QStringList{"set-starts", "5"} << "silence" << 1 << "register 196 was not written";
        QTest::newRow("monitor silent module")
            << QStringList{"monitor", "--once"} << "silence" << 1 << "no answer";
        QTest::newRow("monitor bad CRC")
            << QStringList{"monitor", "--once"} << "badcrc" << 1 << "no answer";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(QString, message);
        if (!fault.isEmpty())
            QCOMPARE(m_sim->control("fault " + fault), QString("ok"));
        const Run r = runCtl(m_sim->device(), args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count('\n'), 1);
        QCOMPARE(r.out, QString());
        if (fault.isEmpty()) {
            // Refused before anything reached the module.
            QCOMPARE(m_sim->control("writes"), QString("ok"));
            QCOMPARE(m_sim->control("commands"), QString("ok"));
        }
    }
};

QTEST_GUILESS_MAIN(TestMonitorCli)
#include "tst_monitor_cli.moc"

// Status bit block -> state display: list order and removal, lamps, inputs and
// outputs, and the 500 ms housekeeping of the list headings.
#include "monitor/status_display.h"
#include "register_reply.h"

#include <QTest>

using namespace trv::monitor;
using trv::Language;

namespace {

using trv::test::statusReply;

StatusView read(StatusState &state, const QList<int> &bits, StatusContext context = {}) {
    const auto view = Display_Status(statusReply(bits), context, state);
    return view.value_or(StatusView{});
}

} // namespace

class TestMonitorStatus : public QObject {
    Q_OBJECT
private slots:
    // Successive reads of one session and the lists after the last.
    void listOrder_data() {
        QTest::addColumn<QList<QList<int>>>("reads");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("gens");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("shutdowns");
        using Reads = QList<QList<int>>;
        QTest::newRow("9 and 12 together")
            << Reads{{9, 12}} << false << QStringList{} << QStringList{}
            << QStringList{"Over speed", "Gens over freq"};
        QTest::newRow("9 and 12, then 9 clears") << Reads{{9, 12}, {12}} << false << QStringList{}
                                                 << QStringList{} << QStringList{"Gens over freq"};
        QTest::newRow("order of first setting, not of bits")
            << Reads{{12}, {9, 12}} << false << QStringList{} << QStringList{}
            << QStringList{"Gens over freq", "Over speed"};
        QTest::newRow("bit staying set is not added twice")
            << Reads{{24}, {24}, {24}} << false << QStringList{} << QStringList{"High temp"}
            << QStringList{};
        QTest::newRow("cleared and back goes to the end")
            << Reads{{24, 25}, {25}, {24, 25}} << false << QStringList{}
            << QStringList{"Low pressure", "High temp"} << QStringList{};
        QTest::newRow("bit 46 after bit 21 in one read")
            << Reads{{46, 21}} << false << QStringList{} << QStringList{}
            << QStringList{"Input shutdown", "Low oil level alarm"};
        QTest::newRow("byte 4 warnings 32 and 36")
            << Reads{{36, 32}} << false << QStringList{} << QStringList{"Input warn", "GSM Err"}
            << QStringList{};
        QTest::newRow("gens loading before normal")
            << Reads{{7}, {5, 7}} << false << QStringList{"Gens loading", "Gens normal"}
            << QStringList{} << QStringList{};
        QTest::newRow("gens both clear")
            << Reads{{5, 7}, {}} << false << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("same text in two lists") << Reads{{27}} << false << QStringList{}
                                                << QStringList{"Failed to stop"} << QStringList{};
        QTest::newRow("unshown bits add nothing")
            << Reads{{1,  2,  3,  4,  6,  22, 23, 26, 33, 34, 35,
                      37, 38, 39, 40, 44, 45, 47, 54, 55, 62, 63}}
            << false << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("zh") << Reads{{5, 8, 29}} << true << QStringList{"发电正常"}
                            << QStringList{"充电失败警告"} << QStringList{"紧急停机"};
        QTest::newRow("every shutdown in order")
            << Reads{{8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 46}} << false
            << QStringList{} << QStringList{}
            << QStringList{"Emergency stop",  "Over speed",      "Under speed",
                           "Lost speed",      "Gens over freq",  "Gens under freq",
                           "Gens over volt",  "Gens under volt", "Gens OverCur",
                           "Failed to start", "High temp alarm", "Low pressure alarm",
                           "No gens freq",    "Input shutdown",  "Low oil level alarm"};
        QTest::newRow("every warning in order")
            << Reads{{24, 25, 27, 28, 29, 30, 31, 32, 36}} << false << QStringList{}
            << QStringList{"High temp",      "Low pressure",     "Failed to stop",
                           "Fuel level Low", "Failed to charge", "Under battery",
                           "Over battery",   "Input warn",       "GSM Err"}
            << QStringList{};
    }
    void listOrder() {
        QFETCH(QList<QList<int>>, reads);
        QFETCH(bool, chinese);
        QFETCH(QStringList, gens);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, shutdowns);
        StatusState state;
        StatusContext context;
        context.lang = chinese ? Language::Chinese : Language::English;
        StatusView view;
        for (const QList<int> &bits : reads)
            view = read(state, bits, context);
        QCOMPARE(view.gensState, gens);
        QCOMPARE(view.warnings, warnings);
        QCOMPARE(view.shutdowns, shutdowns);
        QCOMPARE(view.mainsState, QStringList{});
        QCOMPARE(state.lists.shutdowns(), shutdowns);
    }

    void alarmRoutinesAnswerTheBit() {
        AlarmLists lists;
        QVERIFY(lists.WARN_DISPLAY(0x10, 16, "GSM Err"));
        QVERIFY(!lists.WARN_DISPLAY(0xEF, 16, "GSM Err"));
        QVERIFY(lists.warnings().isEmpty());
        // Case counts: a text differing in case is another entry.
        lists.SHUTDoWN_ITEM_ADDR("Over speed");
        lists.SHUTDoWN_ITEM_ADDR("over speed");
        lists.SHUTDoWN_ITEM_ADDR("Over speed");
        QCOMPARE(lists.shutdowns(), (QStringList{"Over speed", "over speed"}));
    }

    void commonAlarmBlinks() {
        StatusState state;
        QList<LampColour> lamps;
        QList<bool> normal;
        for (const QList<int> &bits : QList<QList<int>>{{0}, {0}, {0}, {}, {0}}) {
            const StatusView v = read(state, bits);
            lamps << v.alarmLamp;
            normal << v.normalLabelVisible;
        }
        QCOMPARE(lamps, (QList<LampColour>{LampColour::Red, LampColour::White, LampColour::Red,
                                           LampColour::White, LampColour::Red}));
        QCOMPARE(normal, (QList<bool>{false, false, false, true, false}));
    }

    void lampsInputsOutputs_data() {
        QTest::addColumn<QList<int>>("bits");
        QTest::addColumn<int>("fuelType");
        QTest::addColumn<int>("sensorType");
        QTest::addColumn<QString>("expected"); // lamps, E-stop, inputs 1..5, outputs
        // Legend: lamps auto/manual/stop/gensNormal/gensLoad; E = emergency-stop drawing;
        // inputs c(losed)/o(pen)/-(left alone); outputs 1/0 start, fuel, OUT1..4.
        QTest::newRow("nothing set") << QList<int>{} << 0 << 0 << "WWWWW E:c I:ooooo O:000000";
        QTest::newRow("auto mode, gens normal on load")
            << QList<int>{41, 5, 7} << 0 << 0 << "RWWGG E:c I:ooooo O:000000";
        QTest::newRow("manual and stop")
            << QList<int>{42, 43} << 0 << 0 << "WRRWW E:c I:ooooo O:000000";
        QTest::newRow("emergency stop set shows open")
            << QList<int>{48} << 0 << 0 << "WWWWW E:o I:ooooo O:000000";
        QTest::newRow("input 1 set shows closed")
            << QList<int>{49} << 0 << 0 << "WWWWW E:c I:coooo O:000000";
        QTest::newRow("inputs 2 and 5")
            << QList<int>{50, 53} << 0 << 0 << "WWWWW E:c I:ocooc O:000000";
        QTest::newRow("input 3 on fuel sender left alone")
            << QList<int>{51} << 1 << 0 << "WWWWW E:c I:oo-oo O:000000";
        QTest::newRow("input 4 on sensor left alone")
            << QList<int>{52} << 0 << 2 << "WWWWW E:c I:ooo-o O:000000";
        QTest::newRow("start and fuel relays")
            << QList<int>{56, 57} << 0 << 0 << "WWWWW E:c I:ooooo O:110000";
        QTest::newRow("outputs 1 and 4")
            << QList<int>{58, 61} << 0 << 0 << "WWWWW E:c I:ooooo O:001001";
        QTest::newRow("bits 62, 63 drive nothing")
            << QList<int>{62, 63, 54, 55} << 0 << 0 << "WWWWW E:c I:ooooo O:000000";
    }
    void lampsInputsOutputs() {
        QFETCH(QList<int>, bits);
        QFETCH(int, fuelType);
        QFETCH(int, sensorType);
        QFETCH(QString, expected);
        StatusState state;
        StatusContext context;
        context.Comb_Fule_Type = fuelType;
        context.Comb_Sensor_Type = sensorType;
        const StatusView v = read(state, bits, context);
        auto c = [](LampColour l) {
            return l == LampColour::Red ? 'R' : l == LampColour::Green ? 'G' : 'W';
        };
        QString actual;
        for (LampColour l :
             {v.autoLamp, v.manualLamp, v.stopLamp, v.gensNormalLamp, v.gensLoadLamp})
            actual += QLatin1Char(c(l));
        actual += QStringLiteral(" E:") + (v.emergencyStopClosed ? "c" : "o") + " I:";
        for (const auto &input : v.inputClosed)
            actual += input ? (*input ? "c" : "o") : "-";
        actual += " O:";
        for (bool on : v.outputActive)
            actual += on ? "1" : "0";
        QCOMPARE(actual, expected);

        // The LED list names each output lamp with its colour.
        const auto lamps = v.lamps();
        for (int i = 0; i < 6; ++i) {
            const auto it = std::find_if(lamps.begin(), lamps.end(), [&](const auto &p) {
                return p.first == OutputLedNames[i];
            });
            QVERIFY(it != lamps.end());
            QCOMPARE(it->second, v.outputActive[i] ? LampColour::Yellow : LampColour::ButtonFace);
        }
    }

    void shortReplyChangesNothing() {
        StatusState state;
        read(state, {9});
        QVERIFY(!Display_Status(statusReply({}).left(8), {}, state));
        QCOMPARE(state.lists.shutdowns(), QStringList{"Over speed"});
    }

    void housekeeping() {
        AlarmLists lists;
        bool blink = false;
        AlarmHeadings h = alarmsTick(lists, blink);
        QVERIFY(!h.gensStateVisible && !h.mainsStateVisible && !h.warningVisible &&
                !h.shutdownVisible);
        // The first tick after the start: blink was false -> red back, white text.
        QCOMPARE(h.shutdownBack, LampColour::Red);
        QCOMPARE(h.shutdownText, LampColour::White);
        QVERIFY(blink);

        lists.SHUTDoWN_ITEM_ADDR("Over speed");
        lists.WARN_ITEM_ADDR("High temp");
        h = alarmsTick(lists, blink);
        QVERIFY(h.shutdownVisible && h.warningVisible && !h.gensStateVisible);
        QCOMPARE(h.shutdownBack, LampColour::White);
        QCOMPARE(h.shutdownText, LampColour::Red);
        h = alarmsTick(lists, blink);
        QCOMPARE(h.shutdownBack, LampColour::Red);

        lists.GENS_State_ITEM_ADDR("Gens normal");
        lists.SHUTDOWN_DISPLAY(0, 2, "Over speed");
        h = alarmsTick(lists, blink);
        QVERIFY(h.gensStateVisible && !h.shutdownVisible && !h.mainsStateVisible);
    }

    void pcClock() {
        const auto [date, time] = pcClockTexts(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        QCOMPARE(date, QString("2024-05-06"));
        QCOMPARE(time, QString("07:08:09"));
        QCOMPARE(pcClockTexts(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 0))).second,
                 QString("23:59:00"));
    }
};

QTEST_GUILESS_MAIN(TestMonitorStatus)
#include "tst_monitor_status.moc"

#include "digital_input_use.h"
#include "editing/option_lists.h"
#include "gui_support.h"
#include "monitor_widgets.h"
#include "op_curve.h"
#include "page_analogue_inputs.h"
#include "page_edit_config.h"
#include "page_remote_supervision.h"
#include "session/service_session.h"
#include "tem_fuel_curve.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace trv;
using namespace trv::gui;
using namespace trv::sensors;
using trv::test::child;

namespace {

QLineEdit *box(QWidget *editor, int i) {
    return child<QLineEdit>(editor, QStringLiteral("Text1_%1").arg(i));
}
QWidget *dot(QWidget *editor, int i) {
    return child(editor, QStringLiteral("Dot_%1").arg(i));
}
QString text(QWidget *editor, const char *name) {
    QWidget *w = child(editor, QLatin1String(name));
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *b = qobject_cast<QPushButton *>(w))
        return b->text();
    return {};
}

QStringList column(const CurveStore &store, CurveTable table, int col) {
    QStringList out;
    for (int p = 0; p < CurvePoints; ++p)
        out << store.cell(table, p, col);
    return out;
}

QStringList values(const CurveEditor &editor) {
    QStringList out;
    for (int i = 0; i < 8; ++i)
        out << QString::number(editor.pointValue(i));
    return out;
}

QStringList boxTexts(QWidget *editor) {
    QStringList out;
    for (int i = 0; i < 8; ++i)
        out << box(editor, i)->text();
    return out;
}

QStringList split(const char *numbers) {
    return QString::fromLatin1(numbers).split(' ');
}

// Types text into a box and leaves it for the next one, as a user tabbing along.
void typeAndLeave(QWidget *editor, int i, const QString &typed) {
    QLineEdit *b = box(editor, i);
    b->setFocus();
    b->selectAll();
    QTest::keyClick(b, Qt::Key_Delete);
    QTest::keyClicks(b, typed);
    box(editor, i == 7 ? 0 : i + 1)->setFocus();
}

// A list as the "Analogue inputs" page fills it.
struct SenderList {
    QComboBox list;
    SenderList(editing::Vocabulary vocabulary, int position) {
        list.addItems(editing::vocabulary(vocabulary, Language::English));
        list.setCurrentIndex(position);
    }
};

CurveStore startUpStore(int sensorMode = 0) {
    CurveStore store;
    store.StandCurve_Value(1, sensorMode);
    store.StandCurve_Value(0, sensorMode);
    return store;
}

// Runs check on the modal window that the next action opens, then closes it.
void onModal(std::function<void(QWidget *)> check) {
    QTimer::singleShot(0, [check] {
        QWidget *modal = QApplication::activeModalWidget();
        check(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
}

// The page on its own with a session, and stand-ins for the controls of the other pages
// that follow the session's uses of inputs 3 and 4 as those pages do.
struct PageFixture {
    QWidget window;
    ServiceSession session;
    AnalogueInputsPage *page;
    explicit PageFixture(Language lang = Language::English) : session(lang) {
        for (const char *name :
             {"Edit_DIn_Combo_2", "Input_Label_3", "Input_Closed_Line_3", "Edit_DIn_Combo_3",
              "Input_Label_4", "Input_Open_Line_4", "Input_Closed_Line_4"}) {
            auto *w = new QWidget(&window);
            w->setObjectName(QLatin1String(name));
        }
        page = new AnalogueInputsPage(new QWidget(&window));
        page->attach(session);
        QObject::connect(&session, &ServiceSession::digitalInputUseChanged, &window,
                         [this](int input, bool digital) {
                             showDigitalInputRow(&window, input, digital);
                             showDigitalInputDrawing(&window, input, digital);
                         });
        page->Fill_Option_Lists(lang);
        page->StandCurve_Value(0);
    }
    bool hidden(const char *name) const {
        return window.findChild<QWidget *>(QLatin1String(name))->isHidden();
    }
};

const char *const DatconOhms = "0 38 62 101 127 160 206 207";
const char *const DatconKpa = "1034 1034 758 483 345 207 69 0";

} // namespace

class TestGuiCurves : public QObject {
    Q_OBJECT
private slots:
    void opCurveOpensOnTheListsCurve() {
        CurveStore store = startUpStore();
        SenderList oil(editing::Vocabulary::FullSenderOilPress, 6); // DATCON
        OPCurve editor(1, store, &oil.list, Language::English);

        QCOMPARE(editor.objectName(), QStringLiteral("OPCurve"));
        QCOMPARE(editor.windowTitle(), QStringLiteral("Edit Custom Oil Pressure Sender"));
        QCOMPARE(boxTexts(&editor), split(DatconOhms));
        QCOMPARE(values(editor), split(DatconKpa));
        QCOMPARE(editor.Selected_Point(), 0);
        QCOMPARE(child(&editor, "DotB")->pos(), dot(&editor, 0)->pos());
        QCOMPARE(text(&editor, "display_Ohms"), QStringLiteral("Ohms"));
        QCOMPARE(text(&editor, "Display_PIS"), QStringLiteral("1034"));
        QCOMPARE(text(&editor, "Label3"), QStringLiteral("10.3Bar"));
        QCOMPARE(text(&editor, "Label4"), QStringLiteral("149.9Psi"));
        QCOMPARE(text(&editor, "Label1_0"), QStringLiteral("1200"));
        QCOMPARE(text(&editor, "Label1_8"), QStringLiteral("0"));
        QCOMPARE(text(&editor, "Unit_Label_0"), QStringLiteral("Kpa"));
        QCOMPARE(editor.findChildren<QLineEdit *>(QStringLiteral("Text1_0")).at(0)->maxLength(), 4);
    }

    void draggingAPoint() {
        CurveStore store = startUpStore();
        SenderList oil(editing::Vocabulary::FullSenderOilPress, 6);
        OPCurve editor(1, store, &oil.list, Language::English);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        QWidget *point = dot(&editor, 3);
        QTest::mousePress(point, Qt::LeftButton, {}, point->rect().center());
        QCOMPARE(editor.Selected_Point(), 3);
        QCOMPARE(text(&editor, "display_Ohms"), QStringLiteral("101 Ohms"));
        QCOMPARE(text(&editor, "Display_PIS"), QStringLiteral("483"));
        QCOMPARE(child(&editor, "DotB")->pos(), point->pos());

        // Above the plot the point pins at 1200 kPa, below it at 0.
        QTest::mouseMove(point, point->mapFrom(&editor, QPoint(100, 2)));
        QCOMPARE(editor.pointValue(3), 1200);
        QCOMPARE(editor.pointCentre(3), 420.0);
        QCOMPARE(text(&editor, "Display_PIS"), QStringLiteral("1200"));
        QCOMPARE(text(&editor, "Label3"), QStringLiteral("12.0Bar"));
        QCOMPARE(editor.segment(2).y2(), 420.0);
        QCOMPARE(editor.segment(3).y1(), 420.0);
        QTest::mouseMove(point, point->mapFrom(&editor, QPoint(100, 340)));
        QCOMPARE(editor.pointValue(3), 0);
        QCOMPARE(text(&editor, "Label4"), QStringLiteral("0.0Psi"));

        // 100 pixels down is 1500 twips: 1200 - 1080 / 2.7625, rounded down.
        QTest::mouseMove(point, point->mapFrom(&editor, QPoint(100, 100)));
        QCOMPARE(editor.pointValue(3), 809);
        QCOMPARE(text(&editor, "Display_PIS"), QStringLiteral("809"));
        QCOMPARE(child(&editor, "DotB")->pos(), point->pos());
        QTest::mouseRelease(point, Qt::LeftButton, {}, point->mapFrom(&editor, QPoint(100, 100)));

        // The neighbours stayed where they were.
        QCOMPARE(values(editor), split("1034 1034 758 809 345 207 69 0"));
    }

    void arrowKeys() {
        CurveStore store = startUpStore();
        SenderList oil(editing::Vocabulary::FullSenderOilPress, 6);
        OPCurve editor(1, store, &oil.list, Language::English);
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));

        QTest::keyClick(&editor, Qt::Key_Left);
        QCOMPARE(editor.Selected_Point(), 7);
        QCOMPARE(text(&editor, "display_Ohms"), QStringLiteral("207 Ohms"));
        QCOMPARE(text(&editor, "Display_PIS"), QStringLiteral("0"));
        QTest::keyClick(&editor, Qt::Key_Down); // at 0 already
        QCOMPARE(editor.pointValue(7), 0);
        QTest::keyClick(&editor, Qt::Key_Up);
        QCOMPARE(editor.pointValue(7), 1);
        QCOMPARE(text(&editor, "Label4"), QStringLiteral("0.1Psi"));
        QTest::keyClick(&editor, Qt::Key_Right);
        QCOMPARE(editor.Selected_Point(), 0);

        // The window takes the arrows before a resistance box does.
        box(&editor, 2)->setFocus();
        QTest::keyClick(box(&editor, 2), Qt::Key_Right);
        QCOMPARE(editor.Selected_Point(), 1);
        QTest::keyClick(box(&editor, 2), Qt::Key_Up);
        QCOMPARE(editor.pointValue(1), 1035);
        QCOMPARE(box(&editor, 2)->text(), QStringLiteral("62"));

        auto *spinner = child<QWidget>(&editor, "UpDown1");
        QVERIFY(spinner);
        for (int i = 0; i < 200; ++i)
            QTest::keyClick(&editor, Qt::Key_Up);
        QCOMPARE(editor.pointValue(1), 1200); // the plot ends at 1200 kPa
        QCOMPARE(text(&editor, "Display_PIS"), QStringLiteral("1200"));
    }

    void resistanceBoxes() {
        CurveStore store = startUpStore();
        SenderList oil(editing::Vocabulary::FullSenderOilPress, 1); // 25 35 59 98 ...
        OPCurve editor(1, store, &oil.list, Language::English);
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));

        typeAndLeave(&editor, 7, QStringLiteral("7000"));
        QCOMPARE(box(&editor, 7)->text(), QStringLiteral("6000"));
        typeAndLeave(&editor, 2, QStringLiteral("80"));
        typeAndLeave(&editor, 3, QStringLiteral("30"));
        QCOMPARE(box(&editor, 3)->text(), QStringLiteral("80"));
        typeAndLeave(&editor, 4, QStringLiteral("a-1x2"));
        QCOMPARE(box(&editor, 4)->text(), QStringLiteral("80")); // "12", below box 3's 80
        typeAndLeave(&editor, 5, QStringLiteral("0150"));
        QCOMPARE(box(&editor, 5)->text(), QStringLiteral("150"));

        // Backspace on a single character leaves "0".
        QLineEdit *first = box(&editor, 0);
        first->setFocus();
        first->setText(QStringLiteral("5"));
        QTest::keyClick(first, Qt::Key_Backspace);
        QCOMPARE(first->text(), QStringLiteral("0"));
        first->setText(QStringLiteral("25"));
        first->end(false);
        QTest::keyClick(first, Qt::Key_Backspace);
        QCOMPARE(first->text(), QStringLiteral("2"));
    }

    void okStoresTheUserDefinedCurve() {
        CurveStore store = startUpStore();
        SenderList oil(editing::Vocabulary::FullSenderOilPress, 6);
        OPCurve editor(1, store, &oil.list, Language::English);
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        const QStringList datconOhms = column(store, CurveTable::Oil_Res_Curve, 6);

        QWidget *point = dot(&editor, 0);
        QTest::mousePress(point, Qt::LeftButton, {}, point->rect().center());
        QTest::mouseMove(point, point->mapFrom(&editor, QPoint(50, 100)));
        QTest::mouseRelease(point, Qt::LeftButton, {}, point->mapFrom(&editor, QPoint(50, 100)));
        typeAndLeave(&editor, 1, QStringLiteral("40"));
        // Typed and not left: OK still tidies it.
        box(&editor, 7)->setFocus();
        box(&editor, 7)->setText(QStringLiteral("0250"));
        QTest::mouseClick(child(&editor, "OK_Command"), Qt::LeftButton);

        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(oil.list.currentIndex(), UserDefinedColumn);
        QCOMPARE(column(store, CurveTable::Oil_Val_Curve, 1),
                 split("809 1034 758 483 345 207 69 0"));
        QCOMPARE(column(store, CurveTable::Oil_Res_Curve, 1), split("0 40 62 101 127 160 206 250"));
        // The curve shown at opening stays as it was.
        QCOMPARE(column(store, CurveTable::Oil_Val_Curve, 6), split(DatconKpa));
        QCOMPARE(column(store, CurveTable::Oil_Res_Curve, 6), datconOhms);
    }

    // "Cancel" is the default button: Enter closes without storing; so does Esc.
    void enterAndEscStoreNothing_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void enterAndEscStoreNothing() {
        QFETCH(int, key);
        CurveStore store = startUpStore();
        const QStringList before = column(store, CurveTable::Oil_Val_Curve, 1);
        SenderList oil(editing::Vocabulary::FullSenderOilPress, 6);
        OPCurve editor(1, store, &oil.list, Language::English);
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QTest::keyClick(&editor, Qt::Key_Down);
        box(&editor, 2)->setFocus();
        QTest::keyClick(box(&editor, 2), Qt::Key(key));
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QVERIFY(!editor.isVisible());
        QCOMPARE(oil.list.currentIndex(), 6);
        QCOMPARE(column(store, CurveTable::Oil_Val_Curve, 1), before);
    }

    void chineseCaptions() {
        CurveStore store = startUpStore();
        SenderList oil(editing::Vocabulary::FullSenderOilPress, 8);
        OPCurve editor(1, store, &oil.list, Language::Chinese);
        QCOMPARE(editor.windowTitle(), QStringLiteral("油压传感器编辑"));
        QCOMPARE(text(&editor, "Title_Label"), QStringLiteral("油压传感器曲线"));
        QCOMPARE(text(&editor, "ValueUnderCursor_Label"), QStringLiteral("当前选项数值"));
        QCOMPARE(text(&editor, "OK_Command"), QStringLiteral("确定"));
        QCOMPARE(text(&editor, "Cancel_Command"), QStringLiteral("取消"));
        QCOMPARE(text(&editor, "Unit_Label_1"), QStringLiteral("Kpa"));
        TemFuelCurve fuel(2, store, nullptr, Language::Chinese);
        QCOMPARE(fuel.windowTitle(), QStringLiteral("燃油位传感器编辑"));
        QCOMPARE(text(&fuel, "Title_Label"), QStringLiteral("燃油位传感器曲线"));
    }

    void temperatureEditor() {
        CurveStore store = startUpStore();
        SenderList temp(editing::Vocabulary::FullSender, 2); // VDO
        TemFuelCurve editor(1, store, &temp.list, Language::English);
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));

        QCOMPARE(editor.windowTitle(), QStringLiteral("Edit Custom Temperature sender"));
        QCOMPARE(int(editor.Full_Scale()), 250);
        QCOMPARE(editor.axis().height, 2670);
        QCOMPARE(text(&editor, "Label1_3"), QStringLiteral("250"));
        QCOMPARE(text(&editor, "Label1_8"), QStringLiteral("0"));
        QCOMPARE(text(&editor, "Unit_Label_0"), QStringLiteral("°C"));
        QCOMPARE(values(editor), split("163 110 85 73 64 53 44 35"));
        QCOMPARE(boxTexts(&editor), split("0 32 64 96 128 192 256 480"));
        QCOMPARE(box(&editor, 0)->maxLength(), 32767); // no limit here
        // The °F reading follows the spinner.
        QVERIFY(!child(&editor, "OFPSI")->isHidden());
        QCOMPARE(text(&editor, "OFPSI"), QStringLiteral("325°F")); // 163 °C
        for (int i = 0; i < 100; ++i)
            QTest::keyClick(&editor, Qt::Key_Up);
        QCOMPARE(editor.pointValue(0), 250);
        QCOMPARE(text(&editor, "OFPSI"), QStringLiteral("482°F"));

        // Dragging above the plot pins at the full scale.
        QTest::keyClick(&editor, Qt::Key_Right);
        QWidget *point = dot(&editor, 1);
        QTest::mousePress(point, Qt::LeftButton, {}, point->rect().center());
        QTest::mouseMove(point, point->mapFrom(&editor, QPoint(90, 0)));
        QTest::mouseRelease(point, Qt::LeftButton, {}, point->mapFrom(&editor, QPoint(90, 0)));
        QCOMPARE(editor.pointValue(1), 250);

        // Backspace has no special rule here; leaving the empty box gives "0".
        QLineEdit *b = box(&editor, 0);
        b->setFocus();
        b->setText(QStringLiteral("5"));
        QTest::keyClick(b, Qt::Key_Backspace);
        QCOMPARE(b->text(), QString());
        box(&editor, 1)->setFocus();
        QCOMPARE(b->text(), QStringLiteral("0"));

        QTest::mouseClick(child(&editor, "OK_Command"), Qt::LeftButton);
        QCOMPARE(temp.list.currentIndex(), 1);
        QCOMPARE(column(store, CurveTable::Temp_Val_Curve, 1), split("250 250 85 73 64 53 44 35"));
        QCOMPARE(column(store, CurveTable::Temp_Res_Curve, 1), split("0 32 64 96 128 192 256 480"));
        QCOMPARE(column(store, CurveTable::Temp_Val_Curve, 2), split("163 110 85 73 64 53 44 35"));
    }

    void programmableSensorAsFuelLevel() {
        CurveStore store = startUpStore(3);
        SenderList fuel(editing::Vocabulary::FuelSender, 3); // MTB
        TemFuelCurve editor(4, store, &fuel.list, Language::English);
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));

        QCOMPARE(editor.windowTitle(), QStringLiteral("Edit Custom Fuel Level sender"));
        QCOMPARE(int(editor.Full_Scale()), 200);
        QCOMPARE(editor.axis().top, 670);
        QCOMPARE(editor.axis().height, 2720);
        QCOMPARE(text(&editor, "Label1_3"), QStringLiteral("200"));
        QCOMPARE(text(&editor, "Label1_4"), QStringLiteral("80"));
        QCOMPARE(text(&editor, "Unit_Label_1"), QStringLiteral("%"));
        QVERIFY(child(&editor, "OFPSI")->isHidden());
        QCOMPARE(values(editor), split("0 10 20 40 50 60 80 100"));

        QTest::keyClick(&editor, Qt::Key_Left); // point 7 at 100 %
        for (int i = 0; i < 120; ++i)
            QTest::keyClick(&editor, Qt::Key_Up);
        QCOMPARE(editor.pointValue(7), 200);
        QVERIFY(child(&editor, "OFPSI")->isHidden());

        QTest::mouseClick(child(&editor, "OK_Command"), Qt::LeftButton);
        QCOMPARE(fuel.list.currentIndex(), 1);
        QCOMPARE(column(store, CurveTable::Sensor_Val_Curve, 1), split("0 10 20 40 50 60 80 200"));
        QCOMPARE(column(store, CurveTable::Fuel_Val_Curve, 1), split("0 10 20 40 50 60 80 100"));
    }

    void programmableSensorAsTemperature() {
        CurveStore store = startUpStore(1);
        SenderList sensor(editing::Vocabulary::FullSender, 8); // MTC, 140 °C at point 0
        TemFuelCurve editor(3, store, &sensor.list, Language::English);
        QCOMPARE(text(&editor, "OFPSI"), QStringLiteral("284°F"));
        editor.windowKey(Qt::Key_Down);
        QCOMPARE(text(&editor, "OFPSI"), QStringLiteral("282°F")); // 282.2
        editor.OK_Click();
        QCOMPARE(column(store, CurveTable::Sensor_Val_Curve, 1),
                 split("139 110 100 90 80 60 40 20"));
    }

    void startUpFillsThePage() {
        QTemporaryDir dir;
        app::AppValues values = test::userValues(5, QStringLiteral("Chinese"));
        const auto main = test::loadMain(values, test::homePaths(dir));

        auto *page = main->findChild<AnalogueInputsPage *>();
        QVERIFY(page);
        QVERIFY(!main->editConfig->SSTab3->isTabVisible(0));
        QCOMPARE(column(page->curveStore(), CurveTable::Oil_Val_Curve, 6), split(DatconKpa));
        QCOMPARE(column(page->curveStore(), CurveTable::Temp_Res_Curve, 2),
                 split("0 32 64 96 128 192 256 480"));
        QCOMPARE(page->Edit_OilIn_Combo->itemText(6), QStringLiteral("DATCON(10Bar电阻型)"));
        QCOMPARE(page->Edit_SenIn_Combo->count(), 10);
        QCOMPARE(page->Edit_SenIn_Combo->currentText(), QStringLiteral("MTC"));
        QCOMPARE(page->Edit_SenIn_Combo->itemText(6), QStringLiteral("DATCON"));
        QCOMPARE(page->Edit_FulIn_Combo->currentText(), QStringLiteral("MTB"));
        QCOMPARE(page->Comb_Sensor_Type->currentText(), QStringLiteral("开关量输入4配置"));
        QCOMPARE(page->Combo2[3]->currentIndex(), 1);
        // Inputs 3 and 4 start as digital inputs.
        QVERIFY(page->Edit_SenIn_Combo->isHidden());
        QVERIFY(page->Edit_FulIn_Combo->isHidden());
        // The real rows of the "Digital inputs" page follow the uses of inputs 3 and 4.
        const auto rowHidden = [&](const char *name) {
            auto *w = main->findChild<QWidget *>(QLatin1String(name));
            return w ? w->isHidden() : false;
        };
        QVERIFY(main->findChild<QWidget *>(QStringLiteral("Edit_DIn_Combo_3")));
        QVERIFY(!rowHidden("Edit_DIn_Combo_3") && !rowHidden("Analog_Delay_3"));
        page->Comb_Sensor_Type->setCurrentIndex(1);
        page->Comb_Fule_Type->setCurrentIndex(1);
        QVERIFY(rowHidden("Edit_DIn_Combo_3") && rowHidden("Analog_Timers_HScroll_3") &&
                rowHidden("Analog_Delay_3") && rowHidden("DIn_No_Label_3"));
        QVERIFY(rowHidden("Edit_DIn_Combo_2") && rowHidden("Combo1_2"));
        QVERIFY(!rowHidden("Edit_DIn_Combo_4"));
        page->Comb_Fule_Type->setCurrentIndex(0);
        QVERIFY(!rowHidden("Edit_DIn_Combo_2") && !rowHidden("Combo1_2"));
        // So does the drawing of input 4 on the mimic display; a closed contact hidden
        // with it stays hidden until the next status display.
        QVERIFY(rowHidden("Input_Label_4") && rowHidden("Input_Terminal_4") &&
                rowHidden("Input_Open_Line_4") && rowHidden("Input_Closed_Line_4"));
        QVERIFY(!rowHidden("Input_Label_3"));
        page->Comb_Sensor_Type->setCurrentIndex(0);
        QVERIFY(!rowHidden("Input_Label_4") && !rowHidden("Input_Terminal_4") &&
                !rowHidden("Input_Open_Line_4") && !rowHidden("Edit_DIn_Combo_3"));
        main->remoteSupervision->inputDrawing[4]->showClosed(true);
        page->Comb_Sensor_Type->setCurrentIndex(1);
        QVERIFY(rowHidden("Input_Closed_Line_4") && !main->session().digitalInputUse(4));
        page->Comb_Sensor_Type->setCurrentIndex(0);
        QVERIFY(!rowHidden("Input_Open_Line_4") && rowHidden("Input_Closed_Line_4"));
        QVERIFY(main->session().digitalInputUse(4));

        // A module before 2.0 has digital inputs 3 and 4 only.
        page->Comb_Sensor_Type->setCurrentIndex(2);
        emit main->session().moduleVersionRead(19);
        QVERIFY(page->Frame2_4->isHidden() && page->Frame2_6->isHidden());
        QCOMPARE(page->Comb_Sensor_Type->currentIndex(), 0);
        emit main->session().moduleVersionRead(20);
        QVERIFY(!page->Frame2_4->isHidden() && !page->Frame2_6->isHidden());
    }

    void sensorModeHandler() {
        PageFixture f;
        AnalogueInputsPage *page = f.page;
        QSignalSpy modes(page, &AnalogueInputsPage::inputModesChanged);
        CurveStore &store = page->curveStore();
        store.setCell(CurveTable::Fuel_Val_Curve, 7, 1, QStringLiteral("90"));
        store.setCell(CurveTable::Oil_Val_Curve, 7, 1, QStringLiteral("900"));

        page->Comb_Sensor_Type->setCurrentIndex(3);
        QCOMPARE(page->Edit_SenIn_Combo->count(), 6);
        QCOMPARE(page->Edit_SenIn_Combo->currentText(), QStringLiteral("MTB"));
        QCOMPARE(store.cell(CurveTable::Fuel_Val_Curve, 7, 1), QStringLiteral("100"));
        QCOMPARE(store.cell(CurveTable::Oil_Val_Curve, 7, 1), QStringLiteral("900"));
        QCOMPARE(column(store, CurveTable::Sensor_Res_Curve, 3),
                 split("0 20 40 80 100 120 160 200"));
        QVERIFY(f.hidden("Edit_DIn_Combo_3") && f.hidden("Input_Label_4") &&
                f.hidden("Input_Open_Line_4") && f.hidden("Input_Closed_Line_4"));
        QVERIFY(!f.hidden("Edit_DIn_Combo_2"));
        for (QWidget *w : std::initializer_list<QWidget *>{page->Edit_SenIn_Combo, page->Combo2[3],
                                                           page->Check4, page->Analog2_Command})
            QVERIFY(!w->isHidden());
        QCOMPARE(page->Sensor_Label->text(), QStringLiteral("80%")); // 80 fits the new range
        QCOMPARE(modes.count(), 1);
        QCOMPARE(modes.at(0), (QVariantList{0, 3}));

        page->Comb_Sensor_Type->setCurrentIndex(2);
        page->Sensor_HScroll->setValue(103);
        QCOMPARE(page->Sensor_Label->text(), QStringLiteral("103KPa/14.9PSI"));
        QCOMPARE(page->Sensor_HScroll->maximum(), 400);

        // Back to a digital input: the row and drawing show; the closed contact waits
        // for the next status display.
        page->Comb_Sensor_Type->setCurrentIndex(0);
        QVERIFY(!f.hidden("Edit_DIn_Combo_3") && !f.hidden("Input_Label_4") &&
                !f.hidden("Input_Open_Line_4"));
        QVERIFY(f.hidden("Input_Closed_Line_4"));
        QVERIFY(page->Edit_SenIn_Combo->isHidden() && page->Analog2_Command->isHidden());
        QCOMPARE(page->Edit_SenIn_Combo->count(), 10);
        QCOMPARE(page->Sensor_HScroll->minimum(), 80);
        QCOMPARE(page->Sensor_Label->text(), QStringLiteral("103°C/217°F"));
    }

    void chineseOilPressureSensorList() {
        PageFixture f(Language::Chinese);
        f.page->Comb_Sensor_Type->setCurrentIndex(2);
        QCOMPARE(f.page->Edit_SenIn_Combo->itemText(6), QStringLiteral("DATCON(10Bar电阻型)"));
        f.page->Comb_Sensor_Type->setCurrentIndex(1);
        QCOMPARE(f.page->Edit_SenIn_Combo->itemText(6), QStringLiteral("DATCON"));
    }

    void fuelModeHandler() {
        PageFixture f;
        AnalogueInputsPage *page = f.page;
        page->Comb_Fule_Type->setCurrentIndex(1);
        QVERIFY(f.hidden("Edit_DIn_Combo_2") && f.hidden("Input_Label_3"));
        QVERIFY(!f.hidden("Edit_DIn_Combo_3"));
        for (QWidget *w : std::initializer_list<QWidget *>{page->Edit_FulIn_Combo, page->Combo2[2],
                                                           page->Check3, page->Analog1_Command})
            QVERIFY(!w->isHidden());
        page->Comb_Fule_Type->setCurrentIndex(0);
        QVERIFY(!f.hidden("Edit_DIn_Combo_2") && !f.hidden("Input_Label_3"));
        QVERIFY(page->Edit_FulIn_Combo->isHidden() && page->Analog1_Command->isHidden());
    }

    void editorButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("sensorMode");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("mode");
        // Ohms and value of point 7 of the curve shown: MTC, or MTB for fuel levels.
        QTest::addColumn<QString>("point7");
        QTest::newRow("OPCurve_Command") << "OPCurve_Command" << 0 << "OPCurve" << 1 << "200/1000";
        QTest::newRow("TemFuelCurve_Command")
            << "TemFuelCurve_Command" << 0 << "TemFuelCurve" << 1 << "300/20";
        QTest::newRow("Analog1_Command")
            << "Analog1_Command" << 0 << "TemFuelCurve" << 2 << "200/100";
        QTest::newRow("Analog2_Command, temperature")
            << "Analog2_Command" << 1 << "TemFuelCurve" << 3 << "300/20";
        QTest::newRow("Analog2_Command, oil pressure")
            << "Analog2_Command" << 2 << "OPCurve" << 2 << "200/1000";
        QTest::newRow("Analog2_Command, fuel level")
            << "Analog2_Command" << 3 << "TemFuelCurve" << 4 << "200/100";
    }
    void editorButtons() {
        QFETCH(QString, button);
        QFETCH(int, sensorMode);
        QFETCH(QString, editor);
        QFETCH(int, mode);
        QFETCH(QString, point7);
        PageFixture f;
        f.window.show();
        f.page->Comb_Sensor_Type->setCurrentIndex(sensorMode);
        QString opened;
        QString shown;
        onModal([&](QWidget *modal) {
            if (!modal)
                return;
            opened = modal->objectName();
            if (auto *e = qobject_cast<CurveEditor *>(modal))
                shown = box(e, 7)->text() + QLatin1Char('/') + QString::number(e->pointValue(7));
        });
        QTest::mouseClick(child(f.page, button), Qt::LeftButton);
        QCOMPARE(opened, editor);
        QCOMPARE(int(f.page->Curve_Editor_Mode), mode);
        QCOMPARE(shown, point7);
    }

    void programmableSensorButtonIdleAsDigitalInput() {
        PageFixture f;
        f.window.show();
        f.page->Curve_Editor_Mode = 7;
        bool opened = false;
        onModal([&](QWidget *modal) { opened = modal != nullptr; });
        f.page->openEditor(EditorButton::Analog2_Command);
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        QCOMPARE(int(f.page->Curve_Editor_Mode), 7);
    }
};

QTEST_MAIN(TestGuiCurves)
#include "tst_gui_curves.moc"

// The editing controls of " Edit Config " driven by objectName through the real main
// window: value captions, steps, number boxes, the address coupling, the crank-disconnect
// rule, group visibility and enabling, and the way every change of the configuration
// (defaults, a decoded image) reaches the controls.
#include "config/config_image.h"
#include "config/config_model.h"
#include "editing/value_display.h"
#include "gui_support.h"
#include "model_binding.h"
#include "page_remote_supervision.h"
#include "up_down.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace trv;
using namespace trv::gui;
using trv::test::Messages;

namespace {

// Writes a word at the byte offset that imageOffset gives for a parameter number, so the tests
// below can name parameters by number rather than by offset in the image.
void setWord(QByteArray &image, int parameter, uint16_t value) {
    setImageWord(image, imageOffset(parameter), value);
}

} // namespace

// Each test slot, and each data row, gets a freshly built main window from init, and cleanup fails
// the test if the window raised any message while it ran.
class TestGuiEditControls : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Reassigned in open only after the previous window has been destroyed, so an old window never
    // exists alongside the new values.
    app::AppValues m_values;
    // Created in init before the window opens; cleanup reads what it has seen and then destroys it
    // after the window.
    std::unique_ptr<Messages> m_messages;
    // Null between tests: open replaces it and cleanup resets it.
    std::unique_ptr<FrmMain> m_main;

    // Finds a child of the main window by objectName through test::child, so every control is
    // reached the way the window names it.
    template <typename T> T *c(const QString &name) const {
        return test::child<T>(m_main.get(), name);
    }
    // Reads a QLabel's text; most value captions in these tests are labels beside their sliders.
    QString caption(const QString &name) const { return c<QLabel>(name)->text(); }
    // Shown on its page, whether or not that page is the current one.
    bool shown(const QString &name) const {
        // Walks from the widget up through its parents until a QTabWidget is reached or the
        // parents run out. A hidden ancestor means the widget is out of sight, except the page
        // directly inside a QStackedWidget: the stack hides every page that is not current, so
        // that page's state is ignored and the walk stops there. For example, Gen_FDis on a tab
        // that is not current still counts as shown if nothing between it and its page is hidden.
        for (QWidget *w = c<QWidget>(name); w && !qobject_cast<QTabWidget *>(w);
             w = w->parentWidget()) {
            // The widget whose parent is a stack is the tab page itself, so its hidden state comes
            // from the tab choice and is skipped.
            if (w->isHidden() && !qobject_cast<QStackedWidget *>(w->parentWidget()))
                return false;
            if (qobject_cast<QStackedWidget *>(w->parentWidget()))
                break;
        }
        // Also reached when the parent chain ends without a tab widget.
        return true;
    }
    // A click on the box itself, where a user clicks a check box.
    void clickBox(const char *name) {
        // The click lands 8 pixels from the left edge at mid-height instead of QTest's default
        // centre point.
        auto *box = c<QCheckBox>(QLatin1String(name));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    // Typed characters, also those no key of a Latin keyboard produces.
    static void type(QWidget *box, const QString &text) {
        // Each character goes out as a key event with Qt::Key_unknown and the character as its
        // text. The box therefore receives the character as input without any key code for it.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // Enabled state as Qt reports it, which also reflects a disabled parent.
    bool enabled(const QString &name) const { return c<QWidget>(name)->isEnabled(); }
    // The configuration held by the window's session. The tests compare it with the controls to
    // show that each change reaches both.
    ConfigModel &model() const { return m_main->session().config(); }

    // Destroys any current window first, loads a new one for the given interface language, and
    // selects outer tab 1. Callers may call it again inside a test to switch language.
    void open(const QString &language) {
        m_main.reset();
        m_values = test::userValues(5, language);
        m_main = test::loadMain(m_values, test::homePaths(m_dir));
        m_main->SSTab1->setCurrentIndex(1);
        m_main->show();
        m_main->activateWindow();
        // Focus can move only inside an active window, and the focus-based helpers below depend on
        // that. If this QVERIFY fails, it returns from open, but the failure is still recorded for
        // the test.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }

    // Types text into a box that has the focus, then moves the focus away: the box is left.
    void typeAndLeave(const QString &box, const QString &text) {
        auto *edit = c<QLineEdit>(box);
        edit->setFocus();
        // Focus changes are delivered through the event loop, so QTRY_VERIFY waits for them
        // instead of checking at once.
        QTRY_VERIFY(edit->hasFocus());
        // Selecting all and deleting empties the box, so the typed text replaces the old value
        // instead of being added to it.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        // Moving focus to the outer tab widget is the "leave" that triggers normalisation.
        m_main->SSTab1->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
    }

    // Selects a page of the inner tab widget. A box on a page that is not shown could not take
    // focus.
    void selectPage(int inner) { c<QTabWidget>("SSTab2")->setCurrentIndex(inner); }

private slots:
    // Runs before every test slot and every data row, so no row sees another row's changes.
    void init() {
        m_messages = std::make_unique<Messages>();
        open(QStringLiteral("English"));
    }
    // Only checked when a window exists. If open failed, m_main may be empty and the messages say
    // nothing.
    void cleanup() {
        if (m_main)
            QVERIFY2(m_messages->seen.isEmpty(), qPrintable(m_messages->seen.value(0).text));
        // The window goes before the message collector, so the collector outlives anything the
        // window might report while closing.
        m_main.reset();
        m_messages.reset();
    }

    // Each row gives a slider, the value to set, and the caption text the named label must then
    // show. The captions show the scale and unit each slider uses: 80 on Bat_LV_HScroll reads
    // "8.0V", in tenths. 360 on Gen_MagDis reads "360 r/min", with a space, while Gen_OS_Hscroll's
    // 4200 reads "4200r/min", without one.
    void sliderMoveShowsItsValue_data() {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("label");
        QTest::newRow("Bat_LV_HScroll 80") << "Bat_LV_HScroll" << 80 << "8.0V"
                                           << "Bat_LV_Label";
        QTest::newRow("Gens_OF_HScroll 680") << "Gens_OF_HScroll" << 680 << "68.0Hz"
                                             << "Gens_OF_Label";
        QTest::newRow("Gen_FDis 140") << "Gen_FDis" << 140 << "14.0 Hz"
                                      << "Gen_FDis_Label";
        QTest::newRow("Gen_MagDis 360") << "Gen_MagDis" << 360 << "360 r/min"
                                        << "Gen_MagDis_label";
        QTest::newRow("Gen_OS_Hscroll 4200") << "Gen_OS_Hscroll" << 4200 << "4200r/min"
                                             << "Gen_OS_Label";
        QTest::newRow("Analog_Timers_HScroll_0 20") << "Analog_Timers_HScroll_0" << 20 << "2.0s"
                                                    << "Analog_Delay_0";
        QTest::newRow("HScroll3_0 at its maximum") << "HScroll3_0" << 9999 << "9999min"
                                                   << "Label2_20";
        QTest::newRow("Load_Timers_HScroll_9 0") << "Load_Timers_HScroll_9" << 0 << "0.0s"
                                                 << "Load_Timers_9";
        QTest::newRow("Start_Timers_HScroll_7 3600") << "Start_Timers_HScroll_7" << 3600 << "3600s"
                                                     << "Start_Timers_7";
        QTest::newRow("HScroll3_26 idle gain 60HZ") << "HScroll3_26" << 150 << "150r/min"
                                                    << "Label2_154";
        QTest::newRow("HScroll3_16 compensate gain 60HZ") << "HScroll3_16" << 7 << "7"
                                                          << "Label2_144";
        QTest::newRow("HScroll3_40 under-frequency 60HZ") << "HScroll3_40" << 475 << "47.5Hz"
                                                          << "Label2_211";
        QTest::newRow("Soft_Addr_HScroll_1 setting") << "Soft_Addr_HScroll_1" << 17 << "17"
                                                     << "Soft_ADDR_Label_1";
    }
    // setValue acts like any other change of the scroll bar, so the caption and the model are both
    // expected to follow. The model is keyed by the slider's own objectName.
    void sliderMoveShowsItsValue() {
        QFETCH(QString, slider);
        QFETCH(int, value);
        QFETCH(QString, label);
        c<QScrollBar>(slider)->setValue(value);
        QTEST(caption(label), "caption");
        QCOMPARE(model().value(slider), value);
    }

    // The arrow action adds the single step and the track action adds the page step, each clamped
    // to the range. Both Start_Timers_HScroll_2 rows start from the same default, which the arrow
    // moves to 2 and the track moves to 61. "stop at the maximum" ends at 20, because a track step
    // past the top stops at the maximum.
    void stepsOfTheSliders_data() {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("caption");
        const int arrow = QAbstractSlider::SliderSingleStepAdd;
        const int track = QAbstractSlider::SliderPageStepAdd;
        QTest::newRow("start delay track") << "Start_Timers_HScroll_2" << track << 61 << "61s";
        QTest::newRow("start delay arrow") << "Start_Timers_HScroll_2" << arrow << 2 << "2s";
        QTest::newRow("cranking track is 1") << "Start_Timers_HScroll_4" << track << 9 << "9s";
        QTest::newRow("generator over-volts track") << "Gens_OV_HScroll" << track << 314 << "314V";
        QTest::newRow("battery over-volts track") << "Bat_OV_HScroll" << track << 340 << "34.0V";
        QTest::newRow("idle gain track") << "HScroll3_4" << track << 200 << "200r/min";
        QTest::newRow("window gain track") << "HScroll3_12" << track << 2050 << "2050";
        QTest::newRow("60HZ under-volts track is 1") << "HScroll3_42" << track << 89 << "89V";
        QTest::newRow("address track") << "Soft_Addr_HScroll_0" << track << 11 << "11";
        QTest::newRow("stop at the maximum") << "Start_Timers_HScroll_6" << track << 20 << "20s";
    }
    // triggerAction moves the slider as a click on an arrow or on the track would. The value is
    // then checked on the slider and in the model.
    void stepsOfTheSliders() {
        QFETCH(QString, slider);
        QFETCH(int, action);
        QFETCH(QString, caption);
        auto *s = c<QScrollBar>(slider);
        s->triggerAction(QAbstractSlider::SliderAction(action));
        QTEST(s->value(), "expected");
        QTEST(model().value(slider), "expected");
        // The label for each slider comes from the same editing::sliderCaption table the
        // application uses, instead of a name written into the row.
        const QString label = QString::fromLatin1(
            editing::sliderCaption(slider) ? editing::sliderCaption(slider)->caption : "");
        QCOMPARE(this->caption(label), caption);
    }

    // The slider's minimum of 3 and maximum of 3600 are read back from the scroll bar itself.
    void rangesComeFromTheTable() {
        auto *s = c<QScrollBar>("Load_Timers_HScroll_1");
        QCOMPARE(s->minimum(), 3);
        QCOMPARE(s->maximum(), 3600);
        // QAbstractSlider clamps setValue to its range, so 0 becomes 3 and the change still
        // reaches the model and the caption.
        s->setValue(0); // below the range: the slider stops at its minimum
        QCOMPARE(model().value(u"Load_Timers_HScroll_1"), 3);
        QCOMPARE(caption("Load_Timers_1"), QStringLiteral("3s"));
    }

    // Moves a slider, two lists, both number boxes, a crank box and a gain slider away from their
    // defaults, then calls Stand_Value. Every one of them must show the default again: 264V, list
    // indexes 1 and 0, texts "3" and "4", the frequency box checked, and "1100".
    void defaultsReachEveryControl() {
        c<QScrollBar>("Gens_OV_HScroll")->setValue(500);
        c<QComboBox>("Edit_DIn_Combo_0")->setCurrentIndex(7);
        c<QComboBox>("Edit_Misc_ACsys_Combo")->setCurrentIndex(3);
        typeAndLeave("StartNum_Text", "9");
        typeAndLeave("Generator", "12");
        // The pickup box is already checked, so unchecking frequency is allowed; both are checked
        // again after the defaults.
        c<QCheckBox>("hide_Check_0")->click(); // frequency off, pickup stays
        c<QScrollBar>("HScroll3_23")->setValue(5);

        m_main->Stand_Value();

        QCOMPARE(c<QScrollBar>("Gens_OV_HScroll")->value(), 264);
        QCOMPARE(caption("Gens_OV_Label"), QStringLiteral("264V"));
        QCOMPARE(c<QComboBox>("Edit_DIn_Combo_0")->currentIndex(), 1);
        QCOMPARE(c<QComboBox>("Edit_Misc_ACsys_Combo")->currentIndex(), 0);
        QCOMPARE(c<QLineEdit>("StartNum_Text")->text(), QStringLiteral("3"));
        QCOMPARE(c<QLineEdit>("Generator")->text(), QStringLiteral("4"));
        QVERIFY(c<QCheckBox>("hide_Check_0")->isChecked());
        QVERIFY(shown("Gen_FDis"));
        QCOMPARE(caption("Label2_151"), QStringLiteral("1100"));
    }

    // What a freshly opened English window shows before any input. The relay list has 19 entries.
    // The monthly option is on, so only the day-of-month list is enabled. The SMS and scheduler
    // groups, the oil-pressure crank condition and the five telephone boxes are all hidden or
    // disabled.
    void startUpState() {
        QCOMPARE(c<QComboBox>("Edit_Out_Combo_0")->count(), 19);
        QCOMPARE(c<QComboBox>("Edit_Out_Combo_0")->currentText(), QStringLiteral("Choke control"));
        QCOMPARE(c<QComboBox>("Edit_DIn_Combo_2")->currentText(), QStringLiteral("Remote start"));
        QCOMPARE(c<QComboBox>("CmbModuleLanguage")->currentText(), QStringLiteral("Chinese"));
        QCOMPARE(c<QComboBox>("Edit_Day_Combo_1")->currentText(), QStringLiteral("1"));
        QCOMPARE(caption("Label2_177"), QStringLiteral("360r/min"));
        QCOMPARE(caption("Load_Timers_5"), QStringLiteral("10.0s"));
        QVERIFY(c<QRadioButton>("Option4_1")->isChecked());
        QVERIFY(c<QRadioButton>("Option1")->isChecked());
        QVERIFY(c<QRadioButton>("Module_Option_1")->isChecked());
        QVERIFY(!enabled("Edit_Day_Combo_0"));
        QVERIFY(enabled("Edit_Day_Combo_1"));
        QVERIFY(c<QCheckBox>("hide_Check_0")->isChecked() &&
                c<QCheckBox>("hide_Check_1")->isChecked());
        QVERIFY(shown("Gen_FDis") && shown("Gen_MagDis_label"));
        QVERIFY(!shown("Gen_OPDis") && !shown("hide_Check_2"));
        // QVERIFY2 passes the group name as the failure text, so a failure names the group.
        for (const char *group : {"Frame2_108", "Frame2_49", "Check5_5", "Frame2_94"})
            QVERIFY2(!shown(group), group);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!enabled(QStringLiteral("Text1_%1").arg(i)));
        QCOMPARE(c<QLineEdit>("Soft_ADDR_TextBox")->text(), QStringLiteral("1"));
    }

    // Builds a raw image word by word, decodes it into the model and checks that each control
    // follows. It also checks that one word outside its range is refused without failing the whole
    // decode.
    void decodedImageReachesTheControls() {
        QByteArray image = emptyConfigImage();
        setWord(image, 8, 7);      // start attempts
        setWord(image, 21, 0);     // poles: 0 means 4
        setWord(image, 23, 300);   // generator over-volts
        setWord(image, 52, 6);     // relay 1: the second "Not used"
        setWord(image, 64, 1);     // "Start weekly"
        setWord(image, 65, 0);     // no day of month
        setWord(image, 71, 5);     // module address
        setWord(image, 74, 1);     // crank disconnect on frequency only
        setWord(image, 106, 1);    // SMS enabled
        setWord(image, 107, 2);    // number 1: grey
        // 1000 is outside this parameter's range; the caption is still expected to read 8.0V after
        // the decode.
        setWord(image, 41, 1000);  // battery under-volts out of range: refused
        setWord(image, 508, 1800); // 60HZ rated speed
        // A separate model encodes the telephone number through setText. Its ten image words,
        // parameters 108 to 117, are copied into the test image, so the number is stored exactly
        // as a write would store it.
        ConfigModel numbered; // telephone 1 as a write encodes it
        QVERIFY(numbered.setText(u"Text1_0", "+8613912345678"));
        const QByteArray number = *numbered.image();
        for (int k = 0; k < 10; ++k)
            setWord(image, 108 + k, imageWord(number, imageOffset(108 + k)));
        // The decode is expected to report success even though one word was refused.
        QVERIFY(model().EditConfig_Value(image));

        QCOMPARE(c<QLineEdit>("StartNum_Text")->text(), QStringLiteral("7"));
        // Stored poles of 0 are shown as 4, as the comment at setWord 21 says.
        QCOMPARE(c<QLineEdit>("Generator")->text(), QStringLiteral("4"));
        QCOMPARE(caption("Gens_OV_Label"), QStringLiteral("300V"));
        // A stored 6 selects list index 6 directly.
        QCOMPARE(c<QComboBox>("Edit_Out_Combo_0")->currentIndex(), 6);
        QVERIFY(c<QRadioButton>("Option4_0")->isChecked());
        QVERIFY(enabled("Edit_Day_Combo_0") && !enabled("Edit_Day_Combo_1"));
        // A stored day of 0 leaves the day-of-month list with no selection, index -1, and that
        // list is disabled because weekly starting was stored.
        QCOMPARE(c<QComboBox>("Edit_Day_Combo_1")->currentIndex(), -1);
        QCOMPARE(c<QScrollBar>("Soft_Addr_HScroll_0")->value(), 5);
        QCOMPARE(c<QScrollBar>("Soft_Addr_HScroll_1")->value(), 5);
        QCOMPARE(c<QLineEdit>("Soft_ADDR_TextBox")->text(), QStringLiteral("5"));
        // One stored address sets both sliders, the box, the spinner and the session's module
        // address.
        QCOMPARE(c<UpDown>("Soft_ADDR_UpDown")->value(), 5);
        QCOMPARE(int(m_main->session().moduleAddress()), 5);
        QVERIFY(c<QCheckBox>("hide_Check_0")->isChecked());
        QVERIFY(!c<QCheckBox>("hide_Check_1")->isChecked());
        QVERIFY(shown("Gen_FDis") && !shown("Gen_MagDis"));
        QVERIFY(shown("Frame2_108") && shown("Frame2_49"));
        // The stored value 2 shows as the tri-state middle state, and the telephone box counts it
        // as checked.
        QCOMPARE(c<QCheckBox>("Check5_0")->checkState(), Qt::PartiallyChecked);
        QVERIFY(enabled("Text1_0")); // grey counts as checked
        QCOMPARE(c<QLineEdit>("Text1_0")->text(), QStringLiteral("+8613912345678"));
        QCOMPARE(caption("Bat_LV_Label"), QStringLiteral("8.0V"));
        QCOMPARE(caption("Label2_160"), QStringLiteral("1800r/min"));

        // A click leaves the grey state for good.
        c<QCheckBox>("Check5_0")->click();
        // From the middle state a click goes to checked, stored as 1, and the next click goes to
        // unchecked, stored as 0, which disables the telephone box.
        QCOMPARE(model().value(u"Check5_0"), 1);
        c<QCheckBox>("Check5_0")->click();
        QCOMPARE(model().value(u"Check5_0"), 0);
        QVERIFY(!enabled("Text1_0"));
    }

    // Rows give the box, what is typed and what it shows once left. Start attempts are limited to
    // 1 to 10: letters and empty input become 1, 12 becomes 10, "3.5" is kept, and " 7x" keeps its
    // leading 7. Poles are clamped to 2 to 32, and an odd count such as 5 is kept. Teeth are
    // clamped to 1 to 300, and "1e2" is read as 100.
    void numberBoxesNormaliseWhenLeft_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::newRow("attempts letters") << "StartNum_Text"
                                          << "abc"
                                          << "1";
        QTest::newRow("attempts 3.5 stays") << "StartNum_Text"
                                            << "3.5"
                                            << "3.5";
        QTest::newRow("attempts 12") << "StartNum_Text"
                                     << "12"
                                     << "10";
        QTest::newRow("attempts 7 with text after") << "StartNum_Text"
                                                    << " 7x"
                                                    << "7";
        QTest::newRow("attempts empty") << "StartNum_Text"
                                        << ""
                                        << "1";
        QTest::newRow("poles 33") << "Generator"
                                  << "33"
                                  << "32";
        QTest::newRow("poles 1") << "Generator"
                                 << "1"
                                 << "2";
        QTest::newRow("poles 5 stays odd") << "Generator"
                                           << "5"
                                           << "5";
        QTest::newRow("teeth 301") << "Magnetic_pickup"
                                   << "301"
                                   << "300";
        QTest::newRow("teeth 1e2") << "Magnetic_pickup"
                                   << "1e2"
                                   << "100";
        QTest::newRow("teeth -5") << "Magnetic_pickup"
                                  << "-5"
                                  << "1";
    }
    // Steps are written out instead of calling typeAndLeave, so the model can be checked between
    // typing and leaving.
    void numberBoxesNormaliseWhenLeft() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        // The number boxes are on inner page 1, and a box on a page that is not shown cannot take
        // focus.
        selectPage(1);
        auto *edit = c<QLineEdit>(box);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        QCOMPARE(model().text(box), typed); // held as typed until left
        m_main->SSTab1->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        QTEST(edit->text(), "left");
        QTEST(model().text(box), "left");
    }

    // The attempts spinner steps by 1 and stops at 10 going up. The poles spinner steps by 2, so
    // an odd start of 5 stays odd at 7. The teeth spinner steps by 1.
    void spinnersStepTheirBoxes_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("spinner");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("up");
        QTest::addColumn<QString>("down");
        QTest::newRow("attempts") << "StartNum_Text"
                                  << "UpDown2"
                                  << "3"
                                  << "4"
                                  << "3";
        QTest::newRow("attempts at 10") << "StartNum_Text"
                                        << "UpDown2"
                                        << "10"
                                        << "10"
                                        << "9";
        QTest::newRow("poles by 2") << "Generator"
                                    << "UpDown1"
                                    << "4"
                                    << "6"
                                    << "4";
        QTest::newRow("odd poles") << "Generator"
                                   << "UpDown1"
                                   << "5"
                                   << "7"
                                   << "5";
        QTest::newRow("teeth") << "Magnetic_pickup"
                               << "UpDown3"
                               << "118"
                               << "119"
                               << "118";
    }
    // The box is first set through typing and leaving, so the spinner starts from a normalised
    // value.
    void spinnersStepTheirBoxes() {
        QFETCH(QString, box);
        QFETCH(QString, spinner);
        QFETCH(QString, before);
        selectPage(1);
        typeAndLeave(box, before);
        auto *spin = c<UpDown>(spinner);
        // The spinner's buttons are found by their objectNames "up" and "down" inside the UpDown
        // widget.
        QTest::mouseClick(spin->findChild<QToolButton *>("up"), Qt::LeftButton);
        QTEST(c<QLineEdit>(box)->text(), "up");
        QTEST(model().text(box), "up");
        QTest::mouseClick(spin->findChild<QToolButton *>("down"), Qt::LeftButton);
        QTEST(c<QLineEdit>(box)->text(), "down");
    }

    // Addresses are clamped to 1 to 254. Fractions round half to even, so 2.5 gives 2 and 3.5
    // gives 4, and letters give 1.
    void addressBoxMovesEverything_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("address");
        QTest::newRow("300") << "300"
                             << "254" << 254;
        QTest::newRow("0") << "0"
                           << "1" << 1;
        QTest::newRow("2.5 to the even 2") << "2.5"
                                           << "2" << 2;
        QTest::newRow("3.5 to the even 4") << "3.5"
                                           << "4" << 4;
        QTest::newRow("letters") << "x"
                                 << "1" << 1;
    }
    // The address box is on outer tab 2, which must be current for it to take focus.
    void addressBoxMovesEverything() {
        QFETCH(QString, typed);
        QFETCH(int, address);
        c<QScrollBar>("Soft_Addr_HScroll_0")->setValue(9); // so 1 is a change as well
        m_main->SSTab1->setCurrentIndex(2);
        typeAndLeave("Soft_ADDR_TextBox", typed);
        QTEST(c<QLineEdit>("Soft_ADDR_TextBox")->text(), "left");
        QCOMPARE(c<UpDown>("Soft_ADDR_UpDown")->value(), address);
        QCOMPARE(c<QScrollBar>("Soft_Addr_HScroll_0")->value(), address);
        QCOMPARE(c<QScrollBar>("Soft_Addr_HScroll_1")->value(), address);
        // Both labels follow because the box moves both sliders, unlike a move of the second
        // slider alone.
        QCOMPARE(caption("Soft_ADDR_Label_0"), QString::number(address));
        QCOMPARE(caption("Soft_ADDR_Label_1"), QString::number(address));
        QCOMPARE(int(m_main->session().moduleAddress()), address);
    }

    // Starts from the address 1 that a fresh window shows, so one up-click gives 2 everywhere.
    void addressSpinnerAndSliders() {
        auto *spinner = c<UpDown>("Soft_ADDR_UpDown");
        QTest::mouseClick(spinner->findChild<QToolButton *>("up"), Qt::LeftButton);
        QCOMPARE(c<QScrollBar>("Soft_Addr_HScroll_0")->value(), 2);
        QCOMPARE(c<QLineEdit>("Soft_ADDR_TextBox")->text(), QStringLiteral("2"));
        QCOMPARE(int(m_main->session().moduleAddress()), 2);

        // The first slider drives the spinner, the box and the second slider.
        c<QScrollBar>("Soft_Addr_HScroll_0")->setValue(40);
        QCOMPARE(spinner->value(), 40);
        QCOMPARE(c<QLineEdit>("Soft_ADDR_TextBox")->text(), QStringLiteral("40"));
        QCOMPARE(c<QScrollBar>("Soft_Addr_HScroll_1")->value(), 40);

        // The setting moves alone: requests still go to the current address.
        c<QScrollBar>("Soft_Addr_HScroll_1")->setValue(17);
        QCOMPARE(caption("Soft_ADDR_Label_1"), QStringLiteral("17"));
        QCOMPARE(caption("Soft_ADDR_Label_0"), QStringLiteral("40"));
        QCOMPARE(spinner->value(), 40);
        QCOMPARE(int(m_main->session().moduleAddress()), 40);
    }

    // Both crank conditions start checked. Unchecking frequency hides its slider, label and title
    // together.
    void lastCrankConditionStays() {
        selectPage(1);
        auto *frequency = c<QCheckBox>("hide_Check_0");
        auto *pickup = c<QCheckBox>("hide_Check_1");
        clickBox("hide_Check_0");
        QVERIFY(!frequency->isChecked());
        QVERIFY(!shown("Gen_FDis") && !shown("Gen_FDis_Label") && !shown("Gen_FDis_Title"));
        // Pickup is now the only checked condition, so this click is refused: the box stays
        // checked and the model keeps 1.
        clickBox("hide_Check_1");
        QVERIFY(pickup->isChecked());
        QVERIFY(shown("Gen_MagDis") && shown("Gen_MagDis_label"));
        QCOMPARE(model().value(u"hide_Check_1"), 1);

        // Frequency is checked again first, and only then may pickup be unchecked.
        clickBox("hide_Check_0");
        clickBox("hide_Check_1"); // now it may go
        QVERIFY(!pickup->isChecked() && !shown("Gen_MagDis"));
        QVERIFY(frequency->isChecked() && shown("Gen_FDis"));
    }

    // The one-condition rule applies only to clicks. A decoded image sets exactly the stored
    // combination, whatever the user left.
    void storedCrankCombinationIsTakenAsItIs() {
        selectPage(1);
        clickBox("hide_Check_0"); // pickup only
        QByteArray image = emptyConfigImage();
        setWord(image, 74, 1); // frequency only
        model().EditConfig_Value(image);
        QVERIFY(c<QCheckBox>("hide_Check_0")->isChecked());
        QVERIFY(!c<QCheckBox>("hide_Check_1")->isChecked());
        QVERIFY(shown("Gen_FDis") && !shown("Gen_MagDis"));
        // The oil-pressure box becomes checked from the image, but its slider stays hidden.
        setWord(image, 74, 5); // all three, oil pressure still out of sight
        model().EditConfig_Value(image);
        QVERIFY(c<QCheckBox>("hide_Check_2")->isChecked());
        QVERIFY(!shown("Gen_OPDis"));
    }

    // SMS starts off in a fresh window, so the first click turns it on and the second turns it
    // off.
    void smsEnabledShowsItsGroups() {
        // The monitoring page's GSM quality group follows the same box.
        auto *gsm = new QFrame(m_main->remoteSupervision);
        // The frame is parented to the remote supervision page, so it is destroyed together with
        // the window.
        gsm->setObjectName(QStringLiteral("GSM_Frame"));
        selectPage(7);
        clickBox("hide_Check_3");
        QVERIFY(shown("Frame2_108") && shown("Frame2_49") && shown("Sms_Hint_Label"));
        QVERIFY(!gsm->isHidden());
        clickBox("hide_Check_3");
        QVERIFY(!shown("Frame2_108") && !shown("Frame2_49"));
        QVERIFY(gsm->isHidden());
    }

    // The telephone boxes can only be used with SMS on. Each check enables only its own box: here
    // box 2, while 0, 1, 3 and 4 stay disabled.
    void telephoneBoxesFollowTheirChecks() {
        selectPage(7);
        clickBox("hide_Check_3");
        clickBox("Check5_2");
        QVERIFY(enabled("Text1_2"));
        for (int i : {0, 1, 3, 4})
            QVERIFY(!enabled(QStringLiteral("Text1_%1").arg(i)));
        // keyClicks sends the keys straight to the box. The model holds the text at once, without
        // the box being left.
        QTest::keyClicks(c<QLineEdit>("Text1_2"), "+44 20 7946 0958");
        QCOMPARE(model().text(u"Text1_2"), QStringLiteral("+44 20 7946 0958"));
        clickBox("Check5_2");
        QVERIFY(!enabled("Text1_2"));
        QCOMPARE(model().value(u"Check5_2"), 0);
    }

    // The scheduler group is on inner page 6. Its box shows and hides the run settings and is
    // stored as 1 when checked.
    void schedulerBoxShowsItsSettings() {
        selectPage(6);
        clickBox("hide_Check_4");
        QVERIFY(shown("Check5_5") && shown("Frame2_94") && shown("HScroll3_0"));
        QCOMPARE(model().value(u"hide_Check_4"), 1);
        clickBox("hide_Check_4");
        QVERIFY(!shown("Check5_5") && !shown("Frame2_94"));
    }

    // Parameter 64 is stored as 2 for daily, 1 for weekly and 0 for monthly. Only weekly enables
    // the weekday list, and only monthly enables the day-of-month list.
    void startOptionEnablesDayLists_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<bool>("weekday");
        QTest::addColumn<bool>("dayOfMonth");
        QTest::addColumn<int>("stored"); // parameter 64
        QTest::newRow("daily") << QStringList{"Option4_2"} << false << false << 2;
        QTest::newRow("daily then weekly")
            << QStringList{"Option4_2", "Option4_0"} << true << false << 1;
        QTest::newRow("weekly then monthly")
            << QStringList{"Option4_0", "Option4_1"} << false << true << 0;
    }
    // The scheduler box is turned on first, so the option buttons are shown and take the clicks.
    void startOptionEnablesDayLists() {
        QFETCH(QStringList, clicks);
        selectPage(6);
        clickBox("hide_Check_4");
        for (const QString &option : clicks)
            QTest::mouseClick(c<QRadioButton>(option), Qt::LeftButton);
        QTEST(enabled("Edit_Day_Combo_0"), "weekday");
        QTEST(enabled("Edit_Day_Combo_1"), "dayOfMonth");
        // Day lists 2 and 3 stay enabled whichever option is chosen.
        QVERIFY(enabled("Edit_Day_Combo_2") && enabled("Edit_Day_Combo_3"));
        // encode gives the items a write would send. Only the item for parameter 64 is compared,
        // using its first value.
        const auto items = model().encode();
        QVERIFY(items);
        for (const ConfigModel::EncodedItem &e : *items)
            if (e.parameter == 64)
                QTEST(int(e.values.value(0)), "stored");
    }

    // In an English run the description holds 38 characters. Typing a character it cannot store
    // leaves the box and the model unchanged and emits textRefused once.
    void descriptionRefusesWhatItCannotStore() {
        selectPage(7);
        clickBox("hide_Check_3");
        auto *box = c<QLineEdit>("Text1_5");
        QCOMPARE(box->maxLength(), 38);
        // The binding is found by its objectName so its signal can be watched.
        auto *binding = m_main->findChild<ModelBinding *>("ModelBinding");
        QSignalSpy refused(binding, &ModelBinding::textRefused);
        QTest::keyClicks(box, QStringLiteral("Pump 2"));
        type(box, QStringLiteral("中"));
        QCOMPARE(box->text(), QStringLiteral("Pump 2"));
        QCOMPARE(model().text(u"Text1_5"), QStringLiteral("Pump 2"));
        QCOMPARE(refused.count(), 1);
        // The signal's second argument carries the refused text.
        QVERIFY(refused[0][1].toString().contains(QStringLiteral("中")));
    }

    // Reopens the window in Chinese, replacing the English one from init. The description limit
    // drops to 19 and Chinese text is accepted. The lists and labels show Chinese captions, while
    // the Gen_FDis caption keeps the same number format.
    void chineseRunTakesChineseDescription() {
        open(QStringLiteral("Chinese"));
        auto *box = c<QLineEdit>("Text1_5");
        QCOMPARE(box->maxLength(), 19);
        type(box, QStringLiteral("一号泵房"));
        QCOMPARE(model().text(u"Text1_5"), QStringLiteral("一号泵房"));
        QCOMPARE(c<QComboBox>("Edit_Day_Combo_1")->currentText(), QStringLiteral("1号"));
        QCOMPARE(c<QComboBox>("Edit_Out_Combo_1")->currentText(), QStringLiteral("得电停机控制"));
        QCOMPARE(c<QCheckBox>("hide_Check_3")->text(), QStringLiteral("短信功能使能"));
        QCOMPARE(c<QLabel>("Label2_178")->text(), QStringLiteral("起动成功时发动机转速"));
        QCOMPARE(caption("Gen_FDis_Label"), QStringLiteral("14.0 Hz"));
    }

    void englishCaptions_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("Option1") << "Option1"
                                 << "Stop mode";
        QTest::newRow("Module_Option_0") << "Module_Option_0"
                                         << "Auto Start Module";
        QTest::newRow("hide_Check_1") << "hide_Check_1"
                                      << "Magnetic pickup";
        QTest::newRow("Check5_5") << "Check5_5"
                                  << "Scheduled runs are ON-LINE";
        QTest::newRow("Option4_1") << "Option4_1"
                                   << "Start monthly";
        QTest::newRow("Check5_3") << "Check5_3"
                                  << "#4";
        QTest::newRow("Label2_43") << "Label2_43"
                                   << "Totol Gain";
        QTest::newRow("Label2_178") << "Label2_178"
                                    << "Engine Under Speed";
    }
    // A button's or a label's own text is compared; any other widget type would give an empty
    // string.
    void englishCaptions() {
        QFETCH(QString, control);
        QWidget *w = c<QWidget>(control);
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        QTEST(text, "text");
    }
};

// QTEST_MAIN builds the application object and runs every private slot. The moc include follows
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestGuiEditControls)
#include "tst_gui_edit_controls.moc"

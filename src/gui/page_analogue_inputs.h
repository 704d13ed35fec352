#pragma once

#include "sensors/curve_editor_modes.h"
#include "sensors/curve_store.h"
#include "sensors/sensor_texts.h"

#include <QWidget>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace trv {
class ServiceSession;
}

namespace trv::gui {

// The "Analogue inputs" page: the sender lists, the uses of inputs 3 and 4, the buttons
// of the curve editors and the curve store. The page stays hidden for the whole run, but
// its lists are filled and its handlers run: the uses of inputs 3 and 4 decide whether
// their rows on "Digital inputs" and their drawings on the mimic display show, which
// the page sets on the session and the pages showing them follow.
class AnalogueInputsPage : public QWidget {
    Q_OBJECT
public:
    // Fills host (the tab page) with the page.
    explicit AnalogueInputsPage(QWidget *host);

    // The uses of inputs 3 and 4 chosen here go to session, and so do the input modes the
    // readings are decoded by; the module's version decides the sensor list.
    void attach(ServiceSession &session);

    // Load steps of the main window.
    void Fill_Option_Lists(Language lang);
    void StandCurve_Value(int Sensor_type_select);

    // Handlers.
    void Comb_Sensor_Type_Click(); // use of input 4
    void Comb_Fule_Type_Click();   // use of input 3
    void Sensor_HScroll_Change();
    // A module version was read: below 20 the fuel and programmable sensor groups hide
    // and inputs 3 and 4 go back to digital inputs.
    void Module_Version_Check(int version);
    // The four editor buttons: set Curve_Editor_Mode and show the editor modally.
    void openEditor(sensors::EditorButton button);

    sensors::CurveStore &curveStore() { return m_store; }
    const sensors::CurveStore &curveStore() const { return m_store; }

    // Which list and tables the last editor opened worked on.
    int16_t Curve_Editor_Mode = 0;

    QGroupBox *Frame2_6; // fuel level sensor, or digital input 3
    QGroupBox *Frame2_4; // programmable sensor, or digital input 4
    QComboBox *Edit_TemIn_Combo;
    QComboBox *Edit_OilIn_Combo;
    QComboBox *Edit_FulIn_Combo;
    QComboBox *Edit_SenIn_Combo;
    QComboBox *Comb_Fule_Type;
    QComboBox *Comb_Sensor_Type;
    QComboBox *Combo2[4];
    QCheckBox *Check1; // "Inhibit STOP" of the temperature input (a configuration item)
    QCheckBox *Check2; // "Inhibit STOP" of the oil-pressure input (a configuration item)
    QCheckBox *Check3;
    QCheckBox *Check4;
    QPushButton *TemFuelCurve_Command;
    QPushButton *OPCurve_Command;
    QPushButton *Analog1_Command;
    QPushButton *Analog2_Command;
    QScrollBar *Sensor_HScroll;
    QLabel *Sensor_Label;

signals:
    // The uses of inputs 3 and 4 (positions of Comb_Fule_Type and Comb_Sensor_Type)
    // changed; the status display refreshes an input's drawing only while it is 0.
    void inputModesChanged(int fuelMode, int sensorMode);

private:
    void applyCaptions();
    // Shows or hides controls of this page by objectName; missing ones are skipped.
    void setShown(std::span<const char *const> names, bool shown);
    void setShown(const char *name, bool shown);

    sensors::CurveStore m_store;
    Language m_lang = Language::English;
    ServiceSession *m_session = nullptr;
};

} // namespace trv::gui

#include "page_analogue_inputs.h"

#include "config/module_version.h"
#include "editing/option_lists.h"
#include "monitor/poll_cycle.h"
#include "named.h"
#include "op_curve.h"
#include "sensors/input_modes.h"
#include "session/service_session.h"
#include "tem_fuel_curve.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace trv::gui {

using namespace trv::sensors;

namespace {

void fill(QComboBox *list, editing::Vocabulary vocabulary, int selected, Language lang) {
    list->clear();
    list->addItems(editing::vocabulary(vocabulary, lang));
    list->setCurrentIndex(selected);
}

QPushButton *curveButton(const char *name, QWidget *parent) {
    auto *button = named<QPushButton>(name, parent);
    button->setText(QStringLiteral("..."));
    button->setFixedWidth(28);
    return button;
}

} // namespace

AnalogueInputsPage::AnalogueInputsPage(QWidget *host) : QWidget(host) {
    setObjectName(QStringLiteral("AnalogueInputsPage"));
    auto *hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(2, 2, 2, 2);
    hostLayout->addWidget(this);

    const char *const openCircuitNames[] = {"Combo2_0", "Combo2_1", "Combo2_2", "Combo2_3"};
    for (int i = 0; i < 4; ++i)
        Combo2[i] = named<QComboBox>(openCircuitNames[i], this);

    // Engine temperature and oil pressure.
    auto *temFrame = named<QGroupBox>("TemIn_Frame", this);
    Edit_TemIn_Combo = named<QComboBox>("Edit_TemIn_Combo", temFrame);
    TemFuelCurve_Command = curveButton("TemFuelCurve_Command", temFrame);
    Check1 = named<QCheckBox>("Check1", temFrame);
    auto *oilFrame = named<QGroupBox>("OilIn_Frame", this);
    Edit_OilIn_Combo = named<QComboBox>("Edit_OilIn_Combo", oilFrame);
    OPCurve_Command = curveButton("OPCurve_Command", oilFrame);
    Check2 = named<QCheckBox>("Check2", oilFrame);

    // Input 3: fuel level sensor or digital input.
    Frame2_6 = named<QGroupBox>("Frame2_6", this);
    Comb_Fule_Type = named<QComboBox>("Comb_Fule_Type", Frame2_6);
    Edit_FulIn_Combo = named<QComboBox>("Edit_FulIn_Combo", Frame2_6);
    Analog1_Command = curveButton("Analog1_Command", Frame2_6);
    Check3 = named<QCheckBox>("Check3", Frame2_6);

    // Input 4: programmable sensor or digital input.
    Frame2_4 = named<QGroupBox>("Frame2_4", this);
    Comb_Sensor_Type = named<QComboBox>("Comb_Sensor_Type", Frame2_4);
    Edit_SenIn_Combo = named<QComboBox>("Edit_SenIn_Combo", Frame2_4);
    Analog2_Command = curveButton("Analog2_Command", Frame2_4);
    Check4 = named<QCheckBox>("Check4", Frame2_4);
    Sensor_HScroll = named<QScrollBar>("Sensor_HScroll", Frame2_4);
    Sensor_HScroll->setOrientation(Qt::Horizontal);
    Sensor_Label = named<QLabel>("Sensor_Label", Frame2_4);
    auto *sensorMin = named<QLabel>("Sensor_Min_Label", Frame2_4);
    auto *sensorMax = named<QLabel>("Sensor_Max_Label", Frame2_4);

    // One row per group: use, sender type with its curve button, open-circuit action,
    // "Inhibit STOP".
    struct Row {
        QGroupBox *frame;
        QComboBox *use;
        QComboBox *sender;
        QPushButton *curve;
        QComboBox *openCircuit;
        QCheckBox *inhibit;
        const char *senderTitle;
        const char *openTitle;
    };
    const Row rows[] = {
        {temFrame, nullptr, Edit_TemIn_Combo, TemFuelCurve_Command, Combo2[0], Check1,
         "TemSender_Title", "TemOpen_Title"},
        {oilFrame, nullptr, Edit_OilIn_Combo, OPCurve_Command, Combo2[1], Check2, "OilSender_Title",
         "OilOpen_Title"},
        {Frame2_6, Comb_Fule_Type, Edit_FulIn_Combo, Analog1_Command, Combo2[2], Check3,
         "FuelSender_Title", "FuelOpen_Title"},
        {Frame2_4, Comb_Sensor_Type, Edit_SenIn_Combo, Analog2_Command, Combo2[3], Check4,
         "SensorSender_Title", "SensorOpen_Title"},
    };
    auto *page = new QGridLayout(this);
    int place = 0;
    for (const Row &r : rows) {
        auto *grid = new QGridLayout(r.frame);
        int line = 0;
        if (r.use)
            grid->addWidget(r.use, line++, 0, 1, 3);
        r.openCircuit->setParent(r.frame);
        grid->addWidget(named<QLabel>(r.senderTitle, r.frame), line, 0);
        grid->addWidget(r.sender, line, 1);
        grid->addWidget(r.curve, line++, 2);
        grid->addWidget(named<QLabel>(r.openTitle, r.frame), line, 0);
        grid->addWidget(r.openCircuit, line++, 1);
        grid->addWidget(r.inhibit, line++, 1);
        if (r.frame == Frame2_4) {
            grid->addWidget(sensorMin, line, 0);
            grid->addWidget(Sensor_HScroll, line, 1);
            grid->addWidget(sensorMax, line++, 2);
            grid->addWidget(Sensor_Label, line++, 1);
        }
        grid->setRowStretch(line, 1);
        page->addWidget(r.frame, place / 2, place % 2);
        ++place;
    }
    // The threshold slider holds no configuration value and never shows.
    for (QWidget *w :
         std::initializer_list<QWidget *>{Sensor_HScroll, Sensor_Label, sensorMin, sensorMax})
        w->hide();

    connect(Comb_Sensor_Type, &QComboBox::currentIndexChanged, this,
            &AnalogueInputsPage::Comb_Sensor_Type_Click);
    connect(Comb_Fule_Type, &QComboBox::currentIndexChanged, this,
            &AnalogueInputsPage::Comb_Fule_Type_Click);
    connect(Sensor_HScroll, &QScrollBar::valueChanged, this,
            &AnalogueInputsPage::Sensor_HScroll_Change);
    const std::pair<QPushButton *, EditorButton> buttons[] = {
        {OPCurve_Command, EditorButton::OPCurve_Command},
        {TemFuelCurve_Command, EditorButton::TemFuelCurve_Command},
        {Analog1_Command, EditorButton::Analog1_Command},
        {Analog2_Command, EditorButton::Analog2_Command},
    };
    for (const auto &[button, which] : buttons)
        connect(button, &QPushButton::clicked, this, [this, which = which] { openEditor(which); });
}

void AnalogueInputsPage::applyCaptions() {
    const auto text = [this](SensorText key) { return sensorText(key, m_lang); };
    const std::pair<const char *, SensorText> captions[] = {
        {"TemIn_Frame", SensorText::TemperatureFrame},
        {"OilIn_Frame", SensorText::OilPressureFrame},
        {"Frame2_6", SensorText::FuelFrame},
        {"Frame2_4", SensorText::SensorFrame},
    };
    for (const auto &[name, key] : captions)
        if (auto *frame = findChild<QGroupBox *>(QLatin1String(name)))
            frame->setTitle(text(key));
    for (const char *name :
         {"TemSender_Title", "OilSender_Title", "FuelSender_Title", "SensorSender_Title"})
        if (auto *title = findChild<QLabel *>(QLatin1String(name)))
            title->setText(text(SensorText::SenderType));
    for (const char *name :
         {"TemOpen_Title", "OilOpen_Title", "FuelOpen_Title", "SensorOpen_Title"})
        if (auto *title = findChild<QLabel *>(QLatin1String(name)))
            title->setText(text(SensorText::OpenCircuitAction));
    for (QCheckBox *box : {Check1, Check2, Check3, Check4})
        box->setText(text(SensorText::InhibitStop));
}

void AnalogueInputsPage::Fill_Option_Lists(Language lang) {
    m_lang = lang;
    applyCaptions();
    // In the order of the main window's fill: selecting the first use of inputs 3 and 4
    // runs their handlers, which fill Edit_SenIn_Combo for the sensor's use.
    for (const editing::OptionListFill &f : editing::optionListFills()) {
        if (!f.analogueInputs)
            continue;
        auto *list = findChild<QComboBox *>(QLatin1String(f.control));
        if (!list)
            continue;
        if (list == Edit_SenIn_Combo) {
            const editing::SensorSenderList sender =
                editing::sensorSenderList(Comb_Sensor_Type->currentIndex());
            fill(list, sender.vocabulary, sender.selected, lang);
        } else {
            fill(list, f.vocabulary, f.selected, lang);
        }
    }
}

void AnalogueInputsPage::StandCurve_Value(int Sensor_type_select) {
    m_store.StandCurve_Value(Sensor_type_select, Comb_Sensor_Type->currentIndex());
}

void AnalogueInputsPage::Comb_Sensor_Type_Click() {
    const int mode = Comb_Sensor_Type->currentIndex();
    if (mode < 0) // emptied for a refill
        return;
    const SensorModeEffects e = sensorModeEffects(mode);
    fill(Edit_SenIn_Combo, e.senderList, e.senderSelected, m_lang);

    Sensor_HScroll->setRange(e.thresholdMinimum, e.thresholdMaximum);
    if (auto *min = findChild<QLabel *>(QStringLiteral("Sensor_Min_Label")))
        min->setText(e.minimumCaption);
    if (auto *max = findChild<QLabel *>(QStringLiteral("Sensor_Max_Label")))
        max->setText(e.maximumCaption);
    Sensor_HScroll_Change();

    StandCurve_Value(1);

    setShown(sensorControls(), e.sensorControlsVisible);
    if (m_session)
        m_session->setDigitalInputUse(4, e.digitalInputVisible);
    emit inputModesChanged(Comb_Fule_Type->currentIndex(), mode);
}

void AnalogueInputsPage::Comb_Fule_Type_Click() {
    const int mode = Comb_Fule_Type->currentIndex();
    if (mode < 0)
        return;
    const FuelModeEffects e = fuelModeEffects(mode);
    setShown(fuelControls(), e.fuelControlsVisible);
    if (m_session)
        m_session->setDigitalInputUse(3, e.digitalInputVisible);
    emit inputModesChanged(mode, Comb_Sensor_Type->currentIndex());
}

void AnalogueInputsPage::attach(ServiceSession &session) {
    m_session = &session;
    connect(&session, &ServiceSession::moduleVersionRead, this,
            &AnalogueInputsPage::Module_Version_Check);
    connect(this, &AnalogueInputsPage::inputModesChanged, &session,
            [&session](int fuelMode, int sensorMode) {
                session.setInputModes(qMax(0, fuelMode), qMax(0, sensorMode));
            });
}

void AnalogueInputsPage::Module_Version_Check(int version) {
    // Modules before 2.0 use inputs 3 and 4 as digital inputs only.
    const bool analogue = hasAnalogueInputs(version);
    Frame2_6->setVisible(analogue);
    Frame2_4->setVisible(analogue);
    if (!analogue) {
        Comb_Fule_Type->setCurrentIndex(0);
        Comb_Sensor_Type->setCurrentIndex(0);
    }
}

void AnalogueInputsPage::Sensor_HScroll_Change() {
    Sensor_Label->setText(
        sensorThresholdCaption(Comb_Sensor_Type->currentIndex(), Sensor_HScroll->value()));
}

void AnalogueInputsPage::setShown(std::span<const char *const> names, bool shown) {
    for (const char *name : names)
        setShown(name, shown);
}

void AnalogueInputsPage::setShown(const char *name, bool shown) {
    if (!name)
        return;
    for (QWidget *w : findChildren<QWidget *>(QLatin1String(name)))
        w->setVisible(shown);
}

void AnalogueInputsPage::openEditor(EditorButton button) {
    const EditorOpening opening = editorOpening(button, Comb_Sensor_Type->currentIndex());
    if (opening.editor == CurveEditorKind::None)
        return;
    Curve_Editor_Mode = opening.Curve_Editor_Mode;
    const CurveEditorMode *mode = opening.editor == CurveEditorKind::OPCurve
                                      ? opCurveMode(Curve_Editor_Mode)
                                      : temFuelCurveMode(Curve_Editor_Mode);
    auto *list = findChild<QComboBox *>(QLatin1String(mode->senderList));
    std::unique_ptr<CurveEditor> editor;
    if (opening.editor == CurveEditorKind::OPCurve)
        editor = std::make_unique<OPCurve>(Curve_Editor_Mode, m_store, list, m_lang, window());
    else
        editor = std::make_unique<TemFuelCurve>(Curve_Editor_Mode, m_store, list, m_lang, window());
    editor->exec();
}

} // namespace trv::gui

#include "page_remote_supervision.h"

#include "digital_input_use.h"
#include "monitor_widgets.h"
#include "named.h"
#include "session/service_session.h"
#include "tab_sets.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace trv::gui {

namespace {

void keepPlaceWhenHidden(QWidget *w) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// A reading: a sunken white box with the value right-aligned.
QLabel *reading(QLabel *label, int width) {
    makeReading(label, width, Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedHeight(22);
    label->setContentsMargins(2, 0, 3, 0);
    return label;
}

QLabel *heading(QLabel *label, const char *back, const char *text) {
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(78);
    label->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; font-weight: bold; padding: 1px 4px;"
                       " border: 1px solid #606060; }")
            .arg(QLatin1String(back), QLatin1String(text)));
    return label;
}

// The generator with its line to the load. The lamps sit on the drawing: generator
// normal on the generator, on load on the line.
class MimicDiagram : public QWidget {
public:
    MimicDiagram(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Mimic_Diagram"));
        setMinimumSize(190, 120);
        normal = named<Lamp>("Test_Lamp_2", this);
        onLoad = named<Lamp>("Test_Lamp_3", this);
        load = named<QLabel>("Load_Label", this);
        load->setAlignment(Qt::AlignCenter);
        load->setFrameShape(QFrame::Box);
        load->setStyleSheet(QStringLiteral("QLabel { background: #fff8dc; }"));
    }
    Lamp *normal;
    Lamp *onLoad;
    QLabel *load;

protected:
    void resizeEvent(QResizeEvent *) override {
        const QRect g = generatorRect();
        normal->move(g.center().x() - normal->width() / 2, g.bottom() + 6);
        const int lineY = g.center().y();
        load->resize(qMax(48, load->sizeHint().width() + 8), 34);
        load->move(width() - load->width() - 4, lineY - load->height() / 2);
        const int mid = (g.right() + load->x()) / 2;
        onLoad->move(mid - onLoad->width() / 2, lineY - onLoad->height() / 2);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect g = generatorRect();
        const int lineY = g.center().y();
        // Three-phase line to the load.
        p.setPen(QPen(QColor(40, 40, 40), 3));
        p.drawLine(g.right(), lineY, load->x(), lineY);
        const int breaker = (g.right() + load->x()) / 2 + 22;
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.drawLine(breaker - 5, lineY - 5, breaker + 5, lineY + 5);
        p.drawLine(breaker - 5, lineY + 5, breaker + 5, lineY - 5);
        // The generator: a circle with G and a wave.
        p.setBrush(QColor(225, 240, 255));
        p.setPen(QPen(QColor(20, 60, 140), 3));
        p.drawEllipse(g);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(g.height() / 3);
        p.setFont(font);
        p.drawText(g.adjusted(0, 0, 0, -g.height() / 4), Qt::AlignCenter, QStringLiteral("G"));
        QPainterPath wave;
        const qreal wy = g.center().y() + g.height() * 0.22, wx = g.center().x() - 10;
        wave.moveTo(wx, wy);
        wave.cubicTo(wx + 5, wy - 8, wx + 5, wy - 8, wx + 10, wy);
        wave.cubicTo(wx + 15, wy + 8, wx + 15, wy + 8, wx + 20, wy);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(20, 60, 140), 2));
        p.drawPath(wave);
    }

private:
    QRect generatorRect() const {
        const int d = qMin(height() - 30, 76);
        return QRect(6, (height() - 22 - d) / 2, d, d);
    }
};

} // namespace

RemoteSupervisionPage::RemoteSupervisionPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SSTab1_Page2"));
    SSTab9 = makeTabSet("SSTab9", 4, this);

    Hint_Frame = named<QFrame>("Hint_Frame", this);
    Hint_Frame->setFrameShape(QFrame::StyledPanel);
    Hint_Frame->setFrameShadow(QFrame::Sunken);
    Label55_0 = named<QLabel>("Label55_0", Hint_Frame);
    auto *strip = new QHBoxLayout(Hint_Frame);
    strip->setContentsMargins(6, 2, 6, 2);
    strip->addWidget(Label55_0);
    strip->addStretch();
    Record_Label = named<QLabel>("Record_Label", Hint_Frame);
    Record_Command = named<QPushButton>("Record_Command", Hint_Frame);
    Record_Command->setCheckable(true);
    strip->addWidget(Record_Label);
    strip->addWidget(Record_Command);

    // The trend chart is placed by the live monitor, which knows the language.
    auto *trend = new QVBoxLayout(SSTab9->widget(TrendPage));
    trend->setContentsMargins(2, 2, 2, 2);
    QWidget *eventsPage = SSTab9->widget(EventsPage);
    Event_List = named<QListWidget>("Event_List", eventsPage);
    Export_Events_Command = named<QPushButton>("Export_Events_Command", eventsPage);
    auto *events = new QVBoxLayout(eventsPage);
    events->setContentsMargins(4, 4, 4, 4);
    events->addWidget(Event_List, 1);
    auto *exportRow = new QHBoxLayout;
    exportRow->addStretch();
    exportRow->addWidget(Export_Events_Command);
    events->addLayout(exportRow);

    QWidget *header = buildHeader();
    buildMimic(SSTab9->widget(0));
    buildStateDisplay(SSTab9->widget(1));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(header);
    layout->addWidget(SSTab9, 1);
    layout->addWidget(Hint_Frame);
}

QWidget *RemoteSupervisionPage::buildHeader() {
    auto *header = named<QFrame>("Header_Frame", this);
    NORMAL_Label = heading(named<QLabel>("NORMAL_Label", header), "#00a000", "white");
    WARN_Label_1 = namedElement<ClickLabel>("WARN_Label", 1, header);
    heading(WARN_Label_1, "#ffe000", "black");
    SHUTDOWN_Label_1 = namedElement<ClickLabel>("SHUTDOWN_Label", 1, header);
    heading(SHUTDOWN_Label_1, "red", "white");
    for (QLabel *h : {static_cast<QLabel *>(NORMAL_Label), static_cast<QLabel *>(WARN_Label_1),
                      static_cast<QLabel *>(SHUTDOWN_Label_1)}) {
        keepPlaceWhenHidden(h);
        h->hide();
    }
    WARN_Label_1->setCursor(Qt::PointingHandCursor);
    SHUTDOWN_Label_1->setCursor(Qt::PointingHandCursor);

    TXD_Lamp = named<Lamp>("TXD_Lamp", header);
    RXD_Lamp = named<Lamp>("RXD_Lamp", header);
    PCDate_Label = named<QLabel>("PCDate_Label", header);
    PCTime_Label = named<QLabel>("PCTime_Label", header);
    PCDate_Label->setText(QStringLiteral("----------"));
    PCTime_Label->setText(QStringLiteral("--:--:--"));
    // The PC clock changes every second: its labels keep their size.
    fixToWidest(PCDate_Label, QStringLiteral("0000-00-00"));
    fixToWidest(PCTime_Label, QStringLiteral("00:00:00"));

    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(6);
    row->addWidget(NORMAL_Label);
    row->addWidget(WARN_Label_1);
    row->addWidget(SHUTDOWN_Label_1);
    row->addStretch();
    row->addWidget(named<QLabel>("TXD_Lamp_Label", header));
    row->addWidget(TXD_Lamp);
    row->addWidget(named<QLabel>("RXD_Lamp_Label", header));
    row->addWidget(RXD_Lamp);
    row->addSpacing(8);
    row->addWidget(PCDate_Label, 0, Qt::AlignVCenter);
    row->addWidget(PCTime_Label, 0, Qt::AlignVCenter);
    return header;
}

void RemoteSupervisionPage::buildMimic(QWidget *page) {
    auto *diagram = new MimicDiagram(page);
    Test_Lamp_2 = diagram->normal;
    Test_Lamp_3 = diagram->onLoad;

    // Voltage column: heading, three phases with their frames and units, frequency, switch.
    auto *volts = named<QGroupBox>("Volt_Frame", page);
    auto *vg = new QGridLayout(volts);
    vg->setContentsMargins(6, 4, 6, 4);
    vg->setVerticalSpacing(3);
    Test_LN_Label[1] = namedElement<QLabel>("Test_LN_Label", 1, volts);
    Test_LN_Label[1]->setText(QStringLiteral("L-N"));
    Test_LN_Label[1]->setAlignment(Qt::AlignCenter);
    Test_LN_Label[1]->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    vg->addWidget(Test_LN_Label[1], 0, 0, 1, 3);
    for (int phase = 0; phase < 3; ++phase) {
        // Phases 2 and 3 have the frames Shape8_5 and Shape8_6 and the units
        // Test_Lamp_Label_5 and _6; phase 1 is always shown.
        auto *frame = namedElement<QFrame>("Shape8", 4 + phase, volts);
        auto *fl = new QHBoxLayout(frame);
        fl->setContentsMargins(0, 0, 0, 0);
        fl->setSpacing(3);
        auto *phaseName = namedElement<QLabel>("Phase_Label", phase + 1, frame);
        phaseName->setText(QStringLiteral("L%1").arg(phase + 1));
        GENS_ULN_Label[size_t(phase)] =
            reading(namedElement<QLabel>("GENS_ULN_Label", phase, frame), 44);
        fl->addWidget(phaseName);
        fl->addWidget(GENS_ULN_Label[size_t(phase)], 1);
        vg->addWidget(frame, 1 + phase, 0, 1, 2);
        vg->addWidget(namedElement<QLabel>("Test_Lamp_Label", 4 + phase, volts), 1 + phase, 2);
    }
    GENS_Freq_Label = reading(named<QLabel>("GENS_Freq_Label", volts), 44);
    auto *freqName = named<QLabel>("Freq_Name_Label", volts);
    freqName->setText(QStringLiteral("F"));
    vg->addWidget(freqName, 4, 0);
    vg->addWidget(GENS_Freq_Label, 4, 1);
    vg->addWidget(named<QLabel>("Test_Misc_Label_14", volts), 4, 2);
    Change_LN_Command[1] = namedElement<QPushButton>("Change_LN_Command", 1, volts);
    Change_LN_Command[1]->setText(QStringLiteral("L-L"));
    vg->addWidget(Change_LN_Command[1], 5, 0, 1, 3);
    vg->setColumnStretch(1, 1);

    // The mains column has no readings in this module: its items exist for the AC-system
    // layout but their container never shows.
    auto *mains = named<QWidget>("Mains_Column", volts);
    mains->hide();
    Test_LN_Label[0] = namedElement<QLabel>("Test_LN_Label", 0, mains);
    Test_LN_Label[0]->setText(QStringLiteral("L-N"));
    Change_LN_Command[0] = namedElement<QPushButton>("Change_LN_Command", 0, mains);
    Change_LN_Command[0]->setText(QStringLiteral("L-L"));
    for (int i : {1, 2}) {
        namedElement<QLabel>("MAINS_ULN_Label", i, mains)->setText(QStringLiteral("0"));
        namedElement<QFrame>("Shape8", 8 + i, mains);
    }
    namedElement<QLabel>("Test_Lamp_Label", 18, mains)->setText(QStringLiteral("V"));
    namedElement<QLabel>("Test_Lamp_Label", 19, mains)->setText(QStringLiteral("V"));

    // Engine readings.
    auto *engine = named<QGroupBox>("Engine_Frame", page);
    auto *eg = new QGridLayout(engine);
    eg->setContentsMargins(6, 4, 6, 4);
    eg->setVerticalSpacing(3);
    Speed_Label = reading(named<QLabel>("Speed_Label", engine), 52);
    Bat_Label = reading(named<QLabel>("Bat_Label", engine), 52);
    D_Label = reading(named<QLabel>("D_Label", engine), 52);
    GRunTime_Label = reading(named<QLabel>("GRunTime_Label", engine), 80);
    const struct {
        const char *headingName;
        QLabel *value;
        const char *unitName;
    } rows[] = {
        {"Test_Misc_Label_6", Speed_Label, "Test_Misc_Label_12"},
        {"Test_Misc_Label_7", Bat_Label, "Test_Lamp_Label_7"},
        {"Test_Misc_Label_8", D_Label, "Test_Lamp_Label_8"},
        {"Test_Misc_Label_9", GRunTime_Label, "Test_Misc_Label_13"},
    };
    int r = 0;
    for (const auto &row : rows) {
        eg->addWidget(named<QLabel>(row.headingName, engine), r, 0);
        eg->addWidget(row.value, r, 1);
        eg->addWidget(named<QLabel>(row.unitName, engine), r, 2);
        ++r;
    }
    eg->setColumnStretch(1, 1);

    // Module state line.
    auto *state = named<QFrame>("State_Frame", page);
    auto *sl = new QHBoxLayout(state);
    sl->setContentsMargins(0, 0, 0, 0);
    auto *stateName = named<QLabel>("StateName_Label", state);
    stateName->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    StateDelay_Label = reading(named<QLabel>("StateDelay_Label", state), 200);
    StateDelay_Label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sl->addWidget(stateName);
    sl->addWidget(StateDelay_Label, 1);

    // Mode and alarm lamps.
    auto *modes = named<QGroupBox>("Mode_Frame", page);
    auto *ml = new QGridLayout(modes);
    ml->setContentsMargins(6, 4, 6, 4);
    ml->setVerticalSpacing(2);
    int col = 0;
    for (int i : {0, 1, 3, 4, 5}) {
        Test_Misc_Lamp[size_t(i)] = namedElement<Lamp>("Test_Misc_Lamp", i, modes);
        auto *caption = namedElement<QLabel>("Test_Misc_Label", i, modes);
        caption->setAlignment(Qt::AlignCenter);
        ml->addWidget(Test_Misc_Lamp[size_t(i)], 0, col, Qt::AlignHCenter);
        ml->addWidget(caption, 1, col);
        if (i == 3) { // the test mode lamp: no bit drives it
            Test_Misc_Lamp[3]->hide();
            caption->hide();
        } else {
            ++col;
        }
    }

    // Remote commands.
    auto *commands = named<QGroupBox>("Remote_Frame", page);
    auto *cl = new QHBoxLayout(commands);
    cl->setContentsMargins(6, 4, 6, 4);
    cl->setSpacing(4);
    const char *faces[] = {"#40c040", "#e04040", "#d0d0d0", "#ffffb0", "#ffffb0"};
    for (int i = 0; i < 5; ++i) {
        auto *button = namedElement<QPushButton>("Remote_Command", i, commands);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; font-weight: bold;"
                                             " border: 2px outset #909090; border-radius: 3px;"
                                             " padding: 4px 6px; min-width: 34px; }"
                                             "QPushButton:pressed { border-style: inset; }")
                                  .arg(QLatin1String(faces[i])));
        Remote_Command[size_t(i)] = button;
        cl->addWidget(button);
    }
    Remote_Command[2]->hide(); // "Test": no visible button sends it
    Remote_Wait = new RequestWait("Remote_Wait_Label", "Remote_Cancel_Command", page);
    Remote_Wait->setObjectName(QStringLiteral("Remote_Wait"));

    // Module information.
    auto *info = named<QGroupBox>("ModInf_Frame", page);
    auto *il = new QVBoxLayout(info);
    il->setContentsMargins(6, 4, 6, 4);
    il->setSpacing(2);
    ModInf_Type_Label = named<QLabel>("ModInf_Type_Label", info);
    ModInf_Type_Label->setText(QStringLiteral("- - -"));
    ModInf_Type_Label->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    ModInf_Ver_Label = named<QLabel>("ModInf_Ver_Label", info);
    il->addWidget(ModInf_Type_Label);
    il->addWidget(ModInf_Ver_Label);

    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(diagram, 0, 0);
    grid->addWidget(volts, 0, 1);
    grid->addWidget(engine, 0, 2);
    grid->addWidget(state, 1, 0, 1, 3);
    auto *bottom = new QGridLayout;
    bottom->setHorizontalSpacing(8);
    bottom->setVerticalSpacing(2);
    bottom->addWidget(modes, 0, 0);
    bottom->addWidget(commands, 0, 1);
    bottom->addWidget(info, 0, 2);
    bottom->addWidget(Remote_Wait, 1, 1, 1, 2);
    bottom->setColumnStretch(2, 1);
    grid->addLayout(bottom, 2, 0, 1, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    grid->setRowStretch(0, 1);
}

void RemoteSupervisionPage::buildStateDisplay(QWidget *page) {
    auto list = [page](const char *name) {
        auto *l = named<QListWidget>(name, page);
        l->setSelectionMode(QAbstractItemView::NoSelection);
        l->setFocusPolicy(Qt::NoFocus);
        keepPlaceWhenHidden(l);
        l->hide();
        return l;
    };
    GENS_State_List = list("GENS_State_List");
    MAINS_State_List = list("MAINS_State_List");
    WARN_List = list("WARN_List");
    SHUTDOWN_List = list("SHUTDOWN_List");
    GENS_State_Label = heading(named<QLabel>("GENS_State_Label", page), "#00a000", "white");
    MAINS_State_Label = heading(named<QLabel>("MAINS_State_Label", page), "#0060c0", "white");
    WARN_Label_0 = namedElement<ClickLabel>("WARN_Label", 0, page);
    heading(WARN_Label_0, "#ffe000", "black");
    SHUTDOWN_Label_0 = namedElement<ClickLabel>("SHUTDOWN_Label", 0, page);
    heading(SHUTDOWN_Label_0, "red", "white");

    auto *lists = new QGridLayout;
    lists->setHorizontalSpacing(6);
    lists->setVerticalSpacing(0);
    const std::pair<QLabel *, QListWidget *> columns[] = {
        {GENS_State_Label, GENS_State_List},
        {MAINS_State_Label, MAINS_State_List},
        {WARN_Label_0, WARN_List},
        {SHUTDOWN_Label_0, SHUTDOWN_List},
    };
    for (int c = 0; c < 4; ++c) {
        keepPlaceWhenHidden(columns[c].first);
        columns[c].first->hide();
        lists->addWidget(columns[c].first, 0, c);
        lists->addWidget(columns[c].second, 1, c);
        lists->setColumnStretch(c, 1);
    }

    // Digital inputs: the emergency stop (red, a break contact) and inputs 1..5.
    auto *inputs = named<QGroupBox>("DIn_Frame", page);
    auto *ig = new QGridLayout(inputs);
    ig->setContentsMargins(6, 2, 6, 2);
    ig->setVerticalSpacing(0);
    for (int i = 0; i < 6; ++i) {
        auto *row = new QWidget(inputs);
        row->setObjectName(elementName("InputRow", i));
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(4);
        auto *number = namedElement<QLabel>("Input_No_Label", i, row);
        number->setText(i == 0 ? QStringLiteral("ES") : QString::number(i));
        number->setMinimumWidth(16);
        const QColor colour = i == 0 ? QColor(220, 0, 0) : QColor(30, 30, 30);
        auto *drawing = new ContactDrawing(i, colour, row);
        // At start: inputs open, the emergency-stop input closed.
        drawing->showClosed(i == 0);
        inputDrawing[size_t(i)] = drawing;
        auto *caption = namedElement<QLabel>("Input_Label", i == 0 ? 7 : i, row);
        rl->addWidget(number);
        rl->addWidget(drawing);
        rl->addWidget(caption, 1);
        inputRow[size_t(i)] = row;
        ig->addWidget(row, i, 0);
    }

    // Digital outputs: the start and fuel relays and outputs 1..4 as lamps.
    auto *outputs = named<QGroupBox>("DOut_Frame", page);
    auto *og = new QGridLayout(outputs);
    og->setContentsMargins(6, 2, 6, 2);
    og->setVerticalSpacing(1);
    const char *captions[] = {"Label57_4",   "Label57_5",   "Out_Label_1",
                              "Out_Label_2", "Out_Label_3", "Out_Label_4"};
    const char *ledNames[] = {"start_out_LED", "fuel_out_LED", "OUT1_LED",
                              "OUT2_LED",      "OUT3_LED",     "OUT4_LED"};
    for (int i = 0; i < 6; ++i) {
        auto *led = named<QPushButton>(ledNames[i], outputs);
        led->setEnabled(false);
        led->setFixedSize(26, 16);
        setLamp(led, monitor::LampColour::ButtonFace);
        outputLed[size_t(i)] = led;
        og->addWidget(led, i, 0);
        og->addWidget(named<QLabel>(captions[i], outputs), i, 1);
    }
    // The fifth relay output: no bit drives it.
    auto *out5 = named<QPushButton>("OUT5_LED", outputs);
    out5->setEnabled(false);
    out5->hide();
    named<QLabel>("Out_Label_0", outputs)->hide();
    og->setColumnStretch(1, 1);

    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(6);
    grid->addLayout(lists, 0, 0, 1, 2);
    grid->addWidget(inputs, 1, 0);
    grid->addWidget(outputs, 1, 1);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

void RemoteSupervisionPage::attach(ServiceSession &session) {
    connect(&session, &ServiceSession::digitalInputUseChanged, this,
            [this](int input, bool digital) { showDigitalInputDrawing(this, input, digital); });
}

} // namespace trv::gui

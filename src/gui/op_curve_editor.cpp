/*
 * Runs a modal dialog for shaping an eight-point sensor curve: the constructor builds the
 * controls, then fills them from one column of the curve store. The state is the exact centre of
 * each point, in twips, and every value shown or stored is read back through the axis. A press on
 * a point selects it and moves the red handle over it; dragging or the arrow keys set the spinner,
 * and each spinner change re-places the selected point and updates the readings. An event filter
 * on every child routes unmodified arrows to the window and screens typing in the resistance
 * boxes, and OK writes all points and boxes to the user-defined column.
 */
#include "op_curve_editor.h"

#include "named.h"
#include "sensors/resistance_boxes.h"
#include "window_geometry.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace trv::gui {

using namespace trv::sensors;

namespace {

// Twips to pixels without rounding, for drawing at exact positions.
constexpr double TwipsPerPixel = 15.0;
// Keeps the fraction: 1510 twips gives about 100.67 px, so lines and dot positions follow the
// exact centres and rounding happens only when a widget is moved.
double px(double t) {
    return t / TwipsPerPixel;
}

const QColor PointColour(0, 0, 160);
const QColor HandleColour(220, 0, 0);
const QColor GridColour(200, 200, 200);
const QColor CurveColour(255, 0, 0);

// Resistance boxes: one under each point, centred on its column.
constexpr int BoxWidth = 36;
// A box's left edge is its column minus BoxWidth / 2, 18 px, which centres it under its point; the
// button row starts RowHeight plus 10 px below the reading row.
constexpr int BoxHeight = 20;
constexpr int RowHeight = 20;

// A label named for tests and lookups; its text is usually filled later, in open().
QLabel *label(const char *name, QWidget *parent, const QString &text = {}) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// A point of the curve (index 0..7) or the drag handle (index -1) that lies over the
// selected point. Pressing a point selects it and starts dragging it at once.
class CurveDot : public QWidget {
public:
    // Points are named Dot_0 to Dot_7 and the handle DotB; all share one size, and the vertical
    // sizing cursor shows that only height can change.
    CurveDot(CurveEditor *editor, int index, int size)
        : QWidget(editor), m_editor(editor), m_index(index) {
        setObjectName(index < 0 ? QStringLiteral("DotB") : elementName("Dot", index));
        setFixedSize(size, size);
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), m_index < 0 ? HandleColour : PointColour);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // Only the left button acts. The handle is raised over the points, so once a point is
    // selected, later presses on it land on the handle, which starts the drag without selecting
    // again.
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton)
            return;
        if (m_index >= 0)
            m_editor->selectPoint(m_index);
        m_editor->startDrag();
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        // Qt keeps sending moves to the widget that took the press, so the drag continues when the
        // mouse leaves the dot.
        if (!m_editor->m_dragging || !(event->buttons() & Qt::LeftButton))
            return;
        // The position is mapped to the editor and scaled to twips: a mouse at editor y 120 px
        // asks for a centre at 1800 twips.
        m_editor->dragOver(mapTo(m_editor, event->position()).y() * TwipsPerPixel);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton)
            m_editor->endDrag(); // the drop: nothing further happens
    }

private:
    CurveEditor *m_editor;
    int m_index;
};

// The mode and the store are held by reference and must outlive the editor; the layout is copied
// and the axis is derived from it for the mode's full scale.
CurveEditor::CurveEditor(CurveEditorKind kind, const CurveEditorMode &mode,
                         const CurveEditorLayout &layout, CurveStore &store, QComboBox *senderList,
                         Language lang, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_mode(mode),
      m_layout(layout), m_axis(layout.axis(mode.Full_Scale)), m_store(store),
      m_senderList(senderList), m_lang(lang), m_oilBackspace(kind == CurveEditorKind::OPCurve) {
    setModal(true);
    // The layout gives the whole window in twips; the border sizes are taken off so the fixed size
    // is the client area the controls are placed in.
    setFixedSize(twips(layout.windowWidth) - DialogBorderWidth,
                 twips(layout.windowHeight) - DialogBorderHeight);
    // Controls must exist before open() fills them; this open() is the class's own, so the dialog
    // is filled here but not shown.
    buildControls(kind);
    open();
}

CurveEditor::~CurveEditor() = default;

// Places every control by hand at positions from the layout, with no layout manager, so the fixed
// window size must hold them all.
void CurveEditor::buildControls(CurveEditorKind kind) {
    const CurveEditorLayout &l = m_layout;
    const int clientWidth = width();
    const int frameLeft = twips(l.frameLeft);
    const int frameRight = twips(l.frameLeft + l.frameWidth);
    const int frameTop = twips(l.frameTop);

    Title_Label = label("Title_Label", this);
    Title_Label->setAlignment(Qt::AlignCenter);
    QFont titleFont = Title_Label->font();
    titleFont.setBold(true);
    Title_Label->setFont(titleFont);
    // The title sits 26 px above the frame, but never above y 2.
    Title_Label->setGeometry(frameLeft, std::max(frameTop - 26, 2), frameRight - frameLeft, 20);

    Unit_Label_0 = label("Unit_Label_0", this);
    Unit_Label_0->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    Unit_Label_0->setGeometry(0, std::max(frameTop - 24, 2), frameLeft - 4, 16);

    // The loop stops at the shorter of the layout's labels and the texts; each label is named from
    // its layout element, not from i, and centred on its y.
    const std::span<const char *const> texts = scaleTexts(kind, m_mode.fuel);
    for (std::size_t i = 0; i < l.scale.size() && i < texts.size(); ++i) {
        const ScaleLabel &s = l.scale[i];
        auto *scale = new QLabel(QLatin1String(texts[i]), this);
        scale->setObjectName(elementName("Label1", s.element));
        scale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        scale->setGeometry(0, twips(s.y) - 8, frameLeft - 4, 16);
    }

    // Points first, the handle on top of them.
    for (int i = 0; i < 8; ++i)
        Dot[std::size_t(i)] = new CurveDot(this, i, twips(l.pointSize));
    DotB = new CurveDot(this, -1, twips(l.pointSize));
    DotB->raise();

    const int boxTop = twips(l.boxRowY);
    for (int i = 0; i < 8; ++i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(elementName("Text1", i));
        box->setAlignment(Qt::AlignCenter);
        // A length of 0 or less leaves QLineEdit's default limit.
        if (l.boxMaxLength > 0)
            box->setMaxLength(l.boxMaxLength);
        box->setGeometry(twips(l.pointX[std::size_t(i)]) - BoxWidth / 2, boxTop, BoxWidth,
                         BoxHeight);
        Text1[std::size_t(i)] = box;
    }
    Ohms_Label = label("Ohms_Label", this);
    // The Ohms caption starts 3 px after the last box and takes the width left up to 4 px from the
    // edge.
    const int lastBoxRight = twips(l.pointX[7]) + BoxWidth / 2;
    Ohms_Label->setGeometry(lastBoxRight + 3, boxTop, clientWidth - lastBoxRight - 4, BoxHeight);

    // The reading of the selected point.
    const int rowTop = boxTop + BoxHeight + 10;
    // The reading row runs left to right, x advancing by each control's width plus a small gap.
    int x = 6;
    ValueUnderCursor_Label = label("ValueUnderCursor_Label", this);
    ValueUnderCursor_Label->setGeometry(x, rowTop, 104, RowHeight);
    x += 106;
    display_Ohms = label("display_Ohms", this);
    display_Ohms->setFrameShape(QFrame::Panel);
    display_Ohms->setFrameShadow(QFrame::Sunken);
    display_Ohms->setAlignment(Qt::AlignCenter);
    display_Ohms->setGeometry(x, rowTop, 72, RowHeight);
    x += 76;
    Display_PIS = new QLineEdit(this);
    Display_PIS->setObjectName(QStringLiteral("Display_PIS"));
    Display_PIS->setReadOnly(true);
    Display_PIS->setFocusPolicy(Qt::NoFocus);
    Display_PIS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Display_PIS->setGeometry(x, rowTop, 38, RowHeight);
    x += 38;
    // Only the spinner's arrows show; its value is shown by Display_PIS.
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(0, m_mode.Full_Scale);
    UpDown1->setSingleStep(1);
    // Without focus the spinner never takes typing; the arrow keys reach it only through
    // windowKey.
    UpDown1->setFocusPolicy(Qt::NoFocus);
    UpDown1->setGeometry(x, rowTop, 17, RowHeight);
    UpDown1->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; padding: 0px; }"));
    x += 19;
    Unit_Label_1 = label("Unit_Label_1", this);
    Unit_Label_1->setGeometry(x, rowTop, 26, RowHeight);
    x += 28;
    // Only the oil-pressure kind gets bar and psi readings, the other kind gets OFPSI, so one set
    // stays null, which showReadings and open() test for.
    if (kind == CurveEditorKind::OPCurve) {
        Label3 = label("Label3", this);
        Label3->setAutoFillBackground(true);
        Label3->setStyleSheet(QStringLiteral("background-color: #80ff80;"));
        Label3->setAlignment(Qt::AlignCenter);
        Label3->setGeometry(x, rowTop, 50, RowHeight);
        x += 52;
        Label4 = label("Label4", this);
        Label4->setStyleSheet(QStringLiteral("background-color: #80ffff;"));
        Label4->setAlignment(Qt::AlignCenter);
        Label4->setGeometry(x, rowTop, clientWidth - x - 4, RowHeight);
    } else {
        OFPSI = label("OFPSI", this);
        OFPSI->setStyleSheet(QStringLiteral("background-color: #80ffff;"));
        OFPSI->setAlignment(Qt::AlignCenter);
        OFPSI->setGeometry(x, rowTop, 50, RowHeight);
    }

    const int buttonTop = rowTop + RowHeight + 10;
    OK_Command = new QPushButton(this);
    OK_Command->setObjectName(QStringLiteral("OK_Command"));
    // With autoDefault off, focusing OK does not make it the default, so Enter still goes to
    // Cancel.
    OK_Command->setAutoDefault(false);
    OK_Command->setGeometry(clientWidth - 2 * 84, buttonTop, 78, 24);
    // Enter must not store a half-finished curve: "Cancel" is the default button.
    Cancel_Command = new QPushButton(this);
    Cancel_Command->setObjectName(QStringLiteral("Cancel_Command"));
    Cancel_Command->setDefault(true);
    Cancel_Command->setGeometry(clientWidth - 84, buttonTop, 78, 24);
    connect(OK_Command, &QPushButton::clicked, this, &CurveEditor::OK_Click);
    connect(Cancel_Command, &QPushButton::clicked, this, &CurveEditor::Cancel_Click);
    // valueChanged fires only on a real change of value; the filter installed next covers every
    // descendant existing now, the spinner's inner editor included, but no widget added later.
    connect(UpDown1, &QSpinBox::valueChanged, this, &CurveEditor::UpDown1_Change);

    // The window sees the arrow keys before the focused control does.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // Typing goes nowhere until the user picks a box.
    Cancel_Command->setFocus();
}

// Sets the texts, then loads the curve from the sender list's current column, or from the
// user-defined column when there is no list, with point 0 selected.
void CurveEditor::open() {
    const QString ohms = QStringLiteral("Ohms");
    Ohms_Label->setText(ohms);
    display_Ohms->setText(ohms);
    Unit_Label_0->setText(QString::fromUtf8(m_mode.unit));
    Unit_Label_1->setText(QString::fromUtf8(m_mode.unit));
    setWindowTitle(sensorText(m_mode.caption, m_lang));
    Title_Label->setText(sensorText(m_mode.title, m_lang));
    ValueUnderCursor_Label->setText(sensorText(SensorText::ValueUnderCursor, m_lang));
    OK_Command->setText(sensorText(SensorText::OK, m_lang));
    Cancel_Command->setText(sensorText(SensorText::Cancel, m_lang));

    m_selected = 0;
    const int column = m_senderList ? m_senderList->currentIndex() : UserDefinedColumn;
    for (int i = 0; i < 8; ++i) {
        // A stored value outside the plot is shown at its edge.
        const int value = int(resistanceValue(m_store.cell(m_mode.values, i, column)));
        // With Full_Scale 1200, a stored 1500 is placed at the centre for 1200 and a stored -5 at
        // the centre for 0.
        placePoint(i, m_axis.centreOf(std::clamp(value, 0, int(m_mode.Full_Scale))));
        Text1[std::size_t(i)]->setText(m_store.cell(m_mode.resistances, i, column));
    }
    placeHandle();

    // When the spinner already holds point 0's value, as on a first open with point 0 at 0,
    // setValue emits nothing, so the handler is called by hand.
    const bool unchanged = UpDown1->value() == pointValue(0);
    UpDown1->setValue(pointValue(0));
    if (unchanged) // the readings still need their first text
        UpDown1_Change();
    // display_Ohms still shows only "Ohms" here; it gets a point's resistance once a point is
    // selected.
    if (OFPSI)
        OFPSI->setVisible(m_mode.fahrenheit);
}

// The value depends on the stored position alone, never on the spinner.
int CurveEditor::pointValue(int i) const {
    return m_axis.valueAt(m_centres[std::size_t(i)]);
}

// Both ends are in twips, x from the layout's columns and y from the stored centres; paintEvent
// converts them with px.
QLineF CurveEditor::segment(int i) const {
    return {double(m_layout.pointX[std::size_t(i)]), m_centres[std::size_t(i)],
            double(m_layout.pointX[std::size_t(i + 1)]), m_centres[std::size_t(i + 1)]};
}

// Centres the dot on the column and centre: a column at 1500 twips and a centre at 900 twips with
// an 8 px dot put its corner at (96, 56). update() redraws the curve.
void CurveEditor::placePoint(int i, double centre) {
    m_centres[std::size_t(i)] = centre;
    CurveDot *dot = Dot[std::size_t(i)];
    dot->move(int(std::lround(px(m_layout.pointX[std::size_t(i)]) - dot->width() / 2.0)),
              int(std::lround(px(centre) - dot->height() / 2.0)));
    update();
}

// The handle has the points' size, so taking the selected dot's corner covers it exactly; it must
// follow every move of the selected point.
void CurveEditor::placeHandle() {
    DotB->move(Dot[std::size_t(m_selected)]->pos());
}

// display_Ohms takes the box text as it is now. When the point's value equals the spinner's, no
// change signal comes, and nothing needs to move since the readings already match.
void CurveEditor::selectPoint(int i) {
    if (i < 0 || i > 7)
        return;
    m_selected = i;
    placeHandle();
    display_Ohms->setText(Text1[std::size_t(i)]->text() + QStringLiteral(" Ohms"));
    UpDown1->setValue(pointValue(i));
}

// When setting the spinner changes its value, UpDown1_Change moves the point again to the centre
// of that value; when it does not, the dragged position stays.
void CurveEditor::dragOver(double yTwips) {
    placePoint(m_selected, m_axis.dragCentre(yTwips));
    placeHandle();
    UpDown1->setValue(pointValue(m_selected));
}

// Up and Down step the spinner within 0..Full_Scale; Left and Right wrap, so Left at point 0
// selects point 7. Arrows count as used even at a limit, so they never reach the focused box.
bool CurveEditor::windowKey(int key) {
    switch (key) {
    case Qt::Key_Up:
        if (UpDown1->value() < UpDown1->maximum())
            UpDown1->setValue(UpDown1->value() + 1);
        return true;
    case Qt::Key_Down:
        if (UpDown1->value() > 0)
            UpDown1->setValue(UpDown1->value() - 1);
        return true;
    case Qt::Key_Left:
        selectPoint(m_selected == 0 ? 7 : m_selected - 1);
        return true;
    case Qt::Key_Right:
        selectPoint(m_selected == 7 ? 0 : m_selected + 1);
        return true;
    default:
        return false;
    }
}

// Runs on every spinner change, whatever caused it, moving the selected point and the handle to
// the centre of the new value.
void CurveEditor::UpDown1_Change() {
    const int value = UpDown1->value();
    Display_PIS->setText(QString::number(value));
    placePoint(m_selected, m_axis.centreOf(value));
    placeHandle();
    showReadings(value);
}

void CurveEditor::showReadings(int value) {
    if (Label3)
        Label3->setText(barText(value));
    if (Label4)
        Label4->setText(psiText(value));
    if (OFPSI && m_mode.fahrenheit)
        OFPSI->setText(fahrenheitText(value));
}

// Index -1, from a widget that is not a box, ends here. All eight texts go to orderResistances,
// but only box i is written back.
void CurveEditor::leaveBox(int i) {
    if (i < 0 || i > 7)
        return;
    std::array<QString, 8> boxes;
    for (std::size_t b = 0; b < boxes.size(); ++b)
        boxes[b] = Text1[b]->text();
    boxes[std::size_t(i)] = normalisedResistance(boxes[std::size_t(i)]);
    orderResistances(boxes, i);
    Text1[std::size_t(i)]->setText(boxes[std::size_t(i)]);
}

// Writes to the user-defined column whichever column was shown, so a preset's own column stays as
// it was; the sender list is switched to that column before the cells are written.
void CurveEditor::OK_Click() {
    // A box typed into and not left yet (OK by its shortcut) is tidied as on leaving.
    if (const int focused = boxIndex(focusWidget()); focused >= 0)
        leaveBox(focused);
    if (m_senderList)
        m_senderList->setCurrentIndex(UserDefinedColumn);
    for (int i = 0; i < 8; ++i) {
        m_store.setCell(m_mode.values, i, UserDefinedColumn, QString::number(pointValue(i)));
        m_store.setCell(m_mode.resistances, i, UserDefinedColumn, Text1[std::size_t(i)]->text());
    }
    accept();
}

// Calls the base directly, since reject() here would loop back through the override.
void CurveEditor::Cancel_Click() {
    QDialog::reject();
}

// Esc and closing the window come here, so they take the Cancel path.
void CurveEditor::reject() {
    Cancel_Click();
}

// Gives -1 for any object that is not one of the eight boxes.
int CurveEditor::boxIndex(QObject *watched) const {
    for (std::size_t i = 0; i < Text1.size(); ++i)
        if (Text1[i] == watched)
            return int(i);
    return -1;
}

// True swallows the key. Return, Enter, Escape, Tab and Backtab carry control characters as text,
// so they are named to pass on to the dialog.
bool CurveEditor::filterBoxKey(QLineEdit *box, QKeyEvent *event) {
    const QString text = event->text();
    // Keys without a character (arrows, Delete, Home...) and the dialog's own keys pass.
    if (text.isEmpty() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab ||
        event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Delete)
        return false;
    // For the oil kind, an empty answer from oilBackspaceText lets ordinary Backspace editing go
    // ahead.
    if (event->key() == Qt::Key_Backspace) {
        if (m_oilBackspace) {
            if (const QString replacement = oilBackspaceText(box->text()); !replacement.isEmpty()) {
                box->setText(replacement);
                return true;
            }
        }
        return false;
    }
    // Other typed keys are kept only when resistanceKeyPasses accepts their first character.
    return !resistanceKeyPasses(text.at(0).unicode());
}

// Unmodified or keypad arrows go to windowKey first, so in a box they move points instead of the
// cursor, while Shift or Ctrl arrows still reach the box.
bool CurveEditor::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
            if (windowKey(key->key()))
                return true;
        if (const int i = boxIndex(watched); i >= 0)
            return filterBoxKey(Text1[std::size_t(i)], key);
    } else if (event->type() == QEvent::FocusOut) {
        // A context menu or another window taking the focus is not leaving the box.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Any other widget losing focus can be passed, as leaveBox ignores non-boxes.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            leaveBox(boxIndex(watched));
    }
    return QDialog::eventFilter(watched, event);
}

// Keys that reach the dialog unused go to windowKey whatever their modifiers; the rest, Esc and
// Enter among them, go to QDialog.
void CurveEditor::keyPressEvent(QKeyEvent *event) {
    if (!windowKey(event->key()))
        QDialog::keyPressEvent(event);
}

void CurveEditor::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    centreOnScreen(this);
}

// The dots are child widgets, painted over this drawing.
void CurveEditor::paintEvent(QPaintEvent *) {
    const CurveEditorLayout &l = m_layout;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF frame(px(l.frameLeft), px(l.frameTop), px(l.frameWidth), px(l.frameHeight));
    p.fillRect(frame, Qt::white);

    p.setPen(QPen(GridColour, 1));
    const double left = px(l.pointX[0]);
    const double right = px(l.closingLineX);
    // Horizontal lines run from the first column to the closing line; vertical lines stand at
    // every column from the second, plus the closing line.
    for (int y : l.gridY)
        p.drawLine(QLineF(left, px(y), right, px(y)));
    for (std::size_t i = 1; i < l.pointX.size(); ++i)
        p.drawLine(QLineF(px(l.pointX[i]), frame.top(), px(l.pointX[i]), frame.bottom()));
    p.drawLine(QLineF(right, frame.top(), right, frame.bottom()));

    // The border is drawn after the grid so it covers the grid lines' ends.
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(frame);

    // The curve is drawn last, on top: seven segments joining the eight centres, converted without
    // rounding.
    p.setPen(QPen(CurveColour, 1.5));
    for (int i = 0; i < 7; ++i) {
        const QLineF s = segment(i);
        p.drawLine(QLineF(px(s.x1()), px(s.y1()), px(s.x2()), px(s.y2())));
    }
}

} // namespace trv::gui

#pragma once

#include "sensors/curve_editor_modes.h"
#include "sensors/curve_store.h"
#include "sensors/sensor_texts.h"

#include <QDialog>
#include <QLineF>

#include <array>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace trv::gui {

class CurveDot;

// The oil-pressure editor's machinery: eight points on a plot, each moved up and down by
// dragging, by the arrow keys or by the spinner, a resistance box under each point, and
// OK storing the curve as the "User defined resistive type" one. The temperature and
// fuel-level editor is the same window with its own layout, scale and readings.
//
// The points' exact positions (in twips, never snapped to pixels) are the editor's
// state: every value it shows or stores is read back from a position.
class CurveEditor : public QDialog {
    Q_OBJECT
public:
    ~CurveEditor() override;

    int Selected_Point() const { return m_selected; }
    // Value of point i read back from its position.
    int pointValue(int i) const;
    double pointCentre(int i) const { return m_centres[std::size_t(i)]; }
    // Curve segment i (Line2 i) between the centres of points i and i + 1, in twips.
    QLineF segment(int i) const;
    const sensors::CurveAxis &axis() const { return m_axis; }
    const sensors::CurveEditorLayout &layout() const { return m_layout; }

    // Handlers, public so that the window's own events and tests run the same code.
    void selectPoint(int i);      // mouse press on a point
    void dragOver(double yTwips); // the handle dragged, mouse at height y
    bool windowKey(int key);      // window-level key-down; true when it was used
    void UpDown1_Change();        // spinner change
    void leaveBox(int i);         // focus leaves resistance box i
    void OK_Click();
    void Cancel_Click();

protected:
    CurveEditor(sensors::CurveEditorKind kind, const sensors::CurveEditorMode &mode,
                const sensors::CurveEditorLayout &layout, sensors::CurveStore &store,
                QComboBox *senderList, Language lang, QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override; // Esc is Cancel

private:
    void buildControls(sensors::CurveEditorKind kind);
    void open(); // the opening steps
    void placePoint(int i, double centre);
    void placeHandle();
    void showReadings(int value);
    void startDrag() { m_dragging = true; }
    void endDrag() { m_dragging = false; }
    bool filterBoxKey(QLineEdit *box, QKeyEvent *event);
    int boxIndex(QObject *watched) const;

    const sensors::CurveEditorMode &m_mode;
    sensors::CurveEditorLayout m_layout;
    sensors::CurveAxis m_axis;
    sensors::CurveStore &m_store;
    QComboBox *m_senderList;
    Language m_lang;
    bool m_oilBackspace;

    std::array<double, 8> m_centres{};
    int m_selected = 0;
    bool m_dragging = false;

    friend class CurveDot;

protected:
    std::array<CurveDot *, 8> Dot{};
    CurveDot *DotB = nullptr;
    std::array<QLineEdit *, 8> Text1{};
    QLabel *Title_Label = nullptr;
    QLabel *Unit_Label_0 = nullptr; // above the scale
    QLabel *Unit_Label_1 = nullptr; // after Display_PIS
    QLabel *Ohms_Label = nullptr;
    QLabel *ValueUnderCursor_Label = nullptr;
    QLabel *display_Ohms = nullptr;
    QLineEdit *Display_PIS = nullptr;
    QSpinBox *UpDown1 = nullptr;
    QLabel *Label3 = nullptr; // bar
    QLabel *Label4 = nullptr; // psi
    QLabel *OFPSI = nullptr;  // °F
    QPushButton *OK_Command = nullptr;
    QPushButton *Cancel_Command = nullptr;
};

} // namespace trv::gui

#pragma once

#include <span>

class QGridLayout;
class QGroupBox;
class QLabel;
class QScrollBar;
class QWidget;

namespace trv::gui {

// Building blocks of the editing pages. Captions come from the text table by objectName;
// ranges, steps and values from the configuration model when the pages are bound.

// A horizontal slider: arrows move it by the small step, the track by the large one.
QScrollBar *makeSlider(const char *name, QWidget *parent);
// The sunken caption beside a slider that shows its value in engineering units.
QLabel *makeValueCaption(const char *name, QWidget *parent);
QLabel *makeLabel(const char *name, QWidget *parent);
QGroupBox *makeGroup(const char *name, QWidget *parent);

// One line of a slider table: its title label and the slider; the value caption is the
// one the display rules name for the slider.
struct SliderLine {
    const char *title;
    const char *slider;
};

// Puts title | slider | value caption on consecutive rows of grid, from row, in the three
// columns from column.
void addSliderLines(QGridLayout *grid, std::span<const SliderLine> lines, QWidget *parent,
                    int row = 0, int column = 0);

} // namespace trv::gui

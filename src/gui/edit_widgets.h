#pragma once

#include <QMargins>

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

// How a slider page is set out: its margins and the spacing of its columns and rows.
struct PageSpacing {
    QMargins margins;
    int columns;
    int rows;
};

// A page of slider lines from the top, the space left below them. With split, the lines
// from split on stand in a second set of columns beside the first.
void buildSliderPage(QWidget *page, std::span<const SliderLine> lines, const PageSpacing &spacing,
                     int split = 0);

} // namespace trv::gui

#pragma once

#include "app/texts.h"
#include "config/config_diff.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace trv::gui {

// One configuration to compare: its image and what of it the source holds.
struct CompareSide {
    QByteArray image;
    Coverage coverage;
};

// Where the Compare window gets its configurations; each returns nullopt with a
// one-line reason when it cannot.
struct CompareSources {
    std::function<std::optional<CompareSide>(QString *why)> module;   // read now
    std::function<std::optional<CompareSide>(QString *why)> controls; // the editing pages
    std::function<QString()> chooseFile;                              // empty: cancelled
};

// Compares any two of the module, the editing pages, a file and the defaults,
// parameter by parameter; differing rows are marked and listed first.
class FrmCompare : public QDialog {
    Q_OBJECT
public:
    enum Source { Module, Controls, File, Defaults };

    FrmCompare(Language lang, CompareSources sources, QWidget *parent = nullptr);

    // Runs the comparison of the two chosen sources (also the Compare button).
    void compare();

    QLabel *CompareA_Title;
    QComboBox *CompareA_Combo;
    QLabel *CompareB_Title;
    QComboBox *CompareB_Combo;
    QPushButton *CompareRun_Command;
    QLabel *CompareSummary_Label;
    QTableWidget *Compare_Table;
    QPushButton *CompareClose_Command;

    // Table columns.
    enum Column { MarkColumn, PageColumn, ParameterColumn, AColumn, BColumn };

private:
    std::optional<CompareSide> load(QComboBox *combo, QString *label, QString *why);
    void showDiff(const ConfigDiff &diff, const QString &a, const QString &b);

    Language m_lang;
    CompareSources m_sources;
};

} // namespace trv::gui

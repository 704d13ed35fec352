#pragma once

#include <QList>
#include <QString>

#include <array>
#include <utility>

namespace trv::monitor {

// The voltage column of the mimic display: which phases show, the view switch
// Change_LN_Command_0/1 with its headings Test_LN_Label_0/1. Element 1 belongs to
// the generator column and is the one the user sees; element 0 belongs to the
// hidden mains column but its captions are kept, since the AC-system layout reads
// Test_LN_Label_0.
class VoltageColumn {
public:
    enum Item {
        GensValue1, // GENS_ULN_Label_0
        GensValue2,
        GensValue3,
        GensFrame2, // Shape8_5
        GensFrame3,
        GensUnit2, // Test_Lamp_Label_5
        GensUnit3,
        MainsValue2, // MAINS_ULN_Label_1
        MainsValue3,
        MainsFrame2, // Shape8_9
        MainsFrame3,
        MainsUnit2,   // Test_Lamp_Label_19
        MainsUnit3,   // Test_Lamp_Label_18
        SwitchButton, // Change_LN_Command_1
        ItemCount
    };
    static QString objectName(Item item);

    VoltageColumn();

    bool isVisible(Item item) const { return m_visible[item]; }
    bool switchEnabled() const { return m_switchEnabled; }
    QString changeCaption(int i) const { return m_change[i]; }   // Change_LN_Command_i
    QString headingCaption(int i) const { return m_heading[i]; } // Test_LN_Label_i
    // The caption Set_Display_Value decides by.
    QString switchCaption() const { return m_change[1]; }

    // Click on Change_LN_Command_i: toggles the view of that column.
    void Change_LN_Command_Click(int i);
    // Layout for the module's AC system code (low byte of register 132); the module
    // type is always "AMF Module", so the AMF steps run.
    void applyAcSystem(int code);
    // The code last applied (0..3), -1 before the first caption read.
    int acSystem() const { return m_acSystem; }
    // Page-entry step: with the editor's AC system at "3 phase,3 wire" (position 3)
    // both views read "L-L" and the switch is disabled; otherwise it is enabled.
    void applyPageEntry(int acSystemPosition);

    // objectName -> visible, and objectName -> caption, for a view to apply.
    QList<std::pair<QString, bool>> visibility() const;
    QList<std::pair<QString, QString>> captions() const;

private:
    void show(std::initializer_list<Item> items, bool visible);

    std::array<bool, ItemCount> m_visible{};
    bool m_switchEnabled = true;
    std::array<QString, 2> m_change;
    std::array<QString, 2> m_heading;
    int m_acSystem = -1;
};

} // namespace trv::monitor

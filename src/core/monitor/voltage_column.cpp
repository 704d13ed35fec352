#include "voltage_column.h"

#include "monitor_texts.h"

namespace trv::monitor {

namespace {
constexpr const char *ItemNames[VoltageColumn::ItemCount] = {
    "GENS_ULN_Label_0",   "GENS_ULN_Label_1",
    "GENS_ULN_Label_2",   "Shape8_5",
    "Shape8_6",           "Test_Lamp_Label_5",
    "Test_Lamp_Label_6",  "MAINS_ULN_Label_1",
    "MAINS_ULN_Label_2",  "Shape8_9",
    "Shape8_10",          "Test_Lamp_Label_19",
    "Test_Lamp_Label_18", "Change_LN_Command_1",
};
} // namespace

QString VoltageColumn::objectName(Item item) {
    return QString::fromLatin1(ItemNames[item]);
}

VoltageColumn::VoltageColumn() {
    // At start the generator column shows, the mains column is hidden and both
    // switches show the phase-to-neutral view.
    show({GensValue1, GensValue2, GensValue3, GensFrame2, GensFrame3, GensUnit2, GensUnit3,
          SwitchButton},
         true);
    m_change = {LL, LL};
    m_heading = {LN, LN};
}

void VoltageColumn::show(std::initializer_list<Item> items, bool visible) {
    for (Item item : items)
        m_visible[item] = visible;
}

void VoltageColumn::Change_LN_Command_Click(int i) {
    if (i < 0 || i > 1)
        return;
    if (m_change[i] != LL) {
        m_change[i] = LL;
        m_heading[i] = LN;
    } else {
        m_change[i] = LN;
        m_heading[i] = LL;
    }
}

void VoltageColumn::applyAcSystem(int code) {
    m_acSystem = code;
    switch (code) {
    case 0: // 3 phase, 4 wire
        show({MainsValue2, MainsValue3, MainsFrame2, MainsFrame3, MainsUnit2, MainsUnit3,
              GensValue2, GensValue3},
             true);
        show({GensValue1, GensValue2, GensValue3, GensFrame2, GensFrame3, GensUnit2, GensUnit3,
              SwitchButton},
             true);
        break;
    case 1: { // 2 phase, 3 wire: phase 2 follows the (hidden) mains heading
        const bool s = m_heading[0] == LN;
        show({GensValue2, GensFrame2, GensUnit2, MainsValue2, MainsFrame2, MainsUnit2}, s);
        show({GensValue3, GensFrame3, GensUnit3, MainsValue3, MainsFrame3, MainsUnit3}, false);
        m_switchEnabled = true;
        break;
    }
    case 2: // single phase, 2 wire
        m_switchEnabled = false;
        m_change = {LL, LL};
        m_heading = {LN, LN};
        show({GensValue2, GensFrame2, GensUnit2, MainsValue2, MainsFrame2, MainsUnit2, GensValue3,
              GensFrame3, GensUnit3, MainsValue3, MainsFrame3, MainsUnit3},
             false);
        break;
    case 3: // 3 phase, 3 wire: only phase-to-phase voltages exist
        show({MainsValue2, MainsValue3, MainsFrame2, MainsFrame3, MainsUnit2, MainsUnit3,
              GensValue2, GensValue3},
             true);
        show({GensValue1, GensValue2, GensValue3, GensFrame2, GensFrame3, GensUnit2, GensUnit3},
             true);
        m_switchEnabled = false;
        m_change = {LL, LL};
        m_heading = {LL, LL};
        break;
    default:
        break;
    }
}

void VoltageColumn::applyPageEntry(int acSystemPosition) {
    if (acSystemPosition != 3) {
        m_switchEnabled = true;
        return;
    }
    show({GensValue2, GensValue3, MainsFrame2, MainsFrame3, MainsUnit3, MainsUnit2, MainsValue2,
          MainsValue3},
         true);
    show({GensValue1, GensValue2, GensValue3, GensFrame2, GensFrame3, GensUnit2, GensUnit3}, true);
    m_switchEnabled = false;
    m_change = {LL, LL};
    m_heading = {LL, LL};
}

QList<std::pair<QString, bool>> VoltageColumn::visibility() const {
    QList<std::pair<QString, bool>> out;
    for (int i = 0; i < ItemCount; ++i)
        out.append({objectName(Item(i)), m_visible[i]});
    return out;
}

QList<std::pair<QString, QString>> VoltageColumn::captions() const {
    return {{"Change_LN_Command_0", m_change[0]},
            {"Change_LN_Command_1", m_change[1]},
            {"Test_LN_Label_0", m_heading[0]},
            {"Test_LN_Label_1", m_heading[1]}};
}

} // namespace trv::monitor

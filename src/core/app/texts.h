#pragma once

#include "base/language.h"

#include <QString>

#include <span>
#include <string_view>

namespace trv::app {

// One user-visible text in both languages (UTF-8).
//
// Keys of control captions name the window and the control's objectName:
//   "FrmMain.Read_Command"           caption (button, label, group box, option, check box)
//   "FrmMain"                        the window's own caption
//   "FrmMain.SSTab1.tab2"            caption of page 2 of a tab set
//   "FrmMain.Soft_ADDR_UpDown.toolTip", "FrmMain.Text1_5.maxLength"
//   "FrmMain.Command2_0..13"         the same caption for elements 0 to 13 of a control array
// Messages and other texts use "msg.", "title." and "level." keys.
struct TextRow {
    const char *key;
    const char *en;
    const char *zh;
};

// Every row, in table order.
std::span<const TextRow> textRows();

// The text of key in lang; the key itself (and a warning) when the table lacks it.
QString tx(std::string_view key, Language lang);

// A caption without its keyboard mnemonic, for titles and messages: "&Read" and "读取(&R)"
// read "Read" and "读取"; "&&" stays one "&".
QString withoutMnemonic(const QString &caption);

} // namespace trv::app

#include "texts.h"

#include <QDebug>

#include <string>
#include <unordered_map>

namespace trv::app {

namespace {

// Add a row here for every new caption or message; keys are unique.
constexpr TextRow Rows[] = {
    // --- login window ---
    {"FrmAccess", "Security Access", "登录"},
    {"FrmAccess.Frame1", "Language", "语言"},
    {"FrmAccess.Image1_0", "English", "English"},
    {"FrmAccess.Image1_1", "中文", "中文"},
    {"FrmAccess.Label1", "Enter password:", "输入口令："},
    {"FrmAccess.cmdOK", "&OK", "确定(&O)"},
    {"FrmAccess.cmdCancel", "&EXIT", "退出(&E)"},
    {"msg.passwordError", "Password error! Please try again!", "口令错误！ 请重试！"},
    {"title.passwordError", "Error", "Error"},

    // --- access levels ---
    {"level.1", "operator", "操作员"},
    {"level.2", "Technician", "技术员"},
    {"level.3", "Engineer", "工程师"},
    {"level.4", "Superuser", "超级用户"},
    {"level.5", "Superuser", "超级用户"},

    // --- password files ---
    {"title.fileProblem", "Password file", "口令文件"},
    {"msg.fileCannotRead", "The file %1 cannot be read (%2).\nLogin is not possible until it can.",
     "无法读取文件 %1（%2）。\n在能读取之前无法登录。"},
    {"msg.fileCannotCreate",
     "The password file %1 cannot be created (%2).\nPasswords cannot be stored.",
     "无法创建口令文件 %1（%2）。\n口令无法保存。"},
    {"msg.fileCannotWrite",
     "The new password could not be stored in %1 (%2).\nThe old password stays in force.",
     "新口令无法保存到 %1（%2）。\n原口令仍然有效。"},
    {"msg.logCannotWrite", "The uninstall log %1 could not be updated (%2).",
     "无法更新卸载日志 %1（%2）。"},
    {"msg.mastersCannotRead",
     "The master password file %1 cannot be read (%2).\nThe master passwords are disabled.",
     "无法读取主口令文件 %1（%2）。\n主口令已停用。"},
    {"msg.mastersMalformed",
     "The master password file %1 holds no valid hash for %2.\nThat master password is disabled.",
     "主口令文件 %1 中 %2 没有有效的散列值。\n该主口令已停用。"},

    // --- change-password dialog ---
    {"FrmPassword", "Change Password", "修改密码"},
    {"FrmPassword.Label1_0", "Enter new password:", "输入新密码"},
    {"FrmPassword.Label1_1", "Re-Enter new password:", "再次输入新密码"},
    {"FrmPassword.cmdOK", "OK", "确定"},
    {"FrmPassword.cmdCancel", "Cancer", "取消"},
    {"msg.newPasswordsDiffer", "New passwords error, Please try again!",
     "新密码输入不一致, 请重新输入"},
    {"title.newPasswordsDiffer", "Warning", "警告"},

    // --- main window: tab sets ---
    {"FrmMain.SSTab1.tab0", " Config Manager ", "配置管理"},
    {"FrmMain.SSTab1.tab1", " Edit Config ", "编辑配置"},
    {"FrmMain.SSTab1.tab2", " Remote supervision ", "远程监控"},
    {"FrmMain.SSTab1.tab3", "Setup ", "安装"},
    {"FrmMain.SSTab1.tab4", "Adjust", "校准"},
    {"FrmMain.SSTab2.tab0", "Module", " 模块 "},
    {"FrmMain.SSTab2.tab1", " Misc ", " 杂项 "},
    {"FrmMain.SSTab2.tab2", "Inputs/Outputs", " 输入/输出 "},
    {"FrmMain.SSTab2.tab3", " Timers ", " 定时器 "},
    {"FrmMain.SSTab2.tab4", "Threshold", " 阈值 "},
    {"FrmMain.SSTab2.tab5", "Engine  Run", " 发电机运行 "},
    {"FrmMain.SSTab2.tab6", "Scheduler", " 定时开机 "},
    {"FrmMain.SSTab2.tab7", "SMS", " 短信 "},
    {"FrmMain.SSTab2.tab8", "Speed Control", " 速度控制 "},
    {"FrmMain.SSTab2.tab9", "Date", " 日期"},
    {"FrmMain.SSTab2.tab10", "60HZ", "60HZ有效"},
    {"FrmMain.SSTab3.tab0", "Analogue inputs", "  模拟量输入"},
    {"FrmMain.SSTab3.tab1", "Digital inputs", "  开关量输入"},
    {"FrmMain.SSTab3.tab2", "Digital outputs", "  开关量输出"},
    {"FrmMain.SSTab6_0.tab0", "Start Timers", "  开机定时器"},
    {"FrmMain.SSTab6_0.tab1", "Load/Stopping Timers", "  带载/停机定时器"},
    {"FrmMain.SSTab4.tab0", "Threshold 1", "  阈值1"},
    {"FrmMain.SSTab4.tab1", "Threshold 2", "  阈值2"},
    // The 60HZ page's Chinese captions really read "speed control" and "threshold".
    {"FrmMain.SSTab6_1.tab0", "Start Timers", "速度控制"},
    {"FrmMain.SSTab6_1.tab1", "Load/Stopping Timers", "阈值"},
    {"FrmMain.SSTab9.tab0", " Mimic display ", " 模拟显示屏 "},
    {"FrmMain.SSTab9.tab1", " State display", " 状态显示 "},

    // --- main window: " Config Manager " ---
    {"FrmMain.Label2_23", "Module type", "模块类型"},
    {"FrmMain.Label2_132", "Access level", "操作级别"},
    {"FrmMain.Label2_133", "File loaded", "载入文件"},
    {"FrmMain.FileLoad_Label", "Default", "默认"},
    {"FrmMain.Read_Command", "Read from controller", "读取配置"},
    {"FrmMain.Write_Command", "Write to controller", "写入配置"},
    {"FrmMain.Save_Command", "Save to disk", "保存配置"},
    {"FrmMain.Load_Command", "Load from disk", "载入配置"},
    {"FrmMain.Exit_Command", "Exit program", "退出"},
    // --- " Config Manager ": read, write, files ---
    {"msg.readOk", "Read the config successfully!", "     读配置完成！     \r\n"},
    {"title.readOk", "Complete", "完成"},
    {"msg.readFailed", "Communication failure!", "    通讯失败！             \r\n"},
    {"title.readFailed", "Read the config error", "读配置错误"},
    {"msg.writeFailed", "Communication failure!", "通讯失败！"},
    {"title.writeFailed", "Write error", "写入错误"},
    {"msg.comCannotOpen", "The COM can't open!", "COM口打开错误！       "},
    {"title.comCannotOpen", "Error", "错误"},
    {"msg.moduleCurrentConfig", "Module current config", "模块当前配置"},
    {"msg.wrongFile", "Load in the mistake doCument!      ", "载入错误的文件！        "},
    {"title.wrongFile", "Error", "错误"},
    {"msg.fileSaveFailed", "The file %1 could not be saved (%2).",
     "无法保存文件 %1（%2）。"},
    {"msg.fileOpenFailed", "The file %1 could not be read (%2).", "无法读取文件 %1（%2）。"},
    {"msg.notANumber", "%1 does not hold a number of 0 to 65535; nothing was written.",
     "%1 不是 0 到 65535 之间的数；未写入任何数据。"},
    {"msg.textsNotWritten",
     "Not all of the configuration was written: these texts were cut short after a "
     "communication failure: %1.",
     "配置未全部写入：以下文字在通讯失败后未写完：%1。"},
    {"msg.phoneNumber", "telephone number %1", "电话号码 %1"},
    {"msg.description", "the description", "描述"},
    {"title.writeIncomplete", "Write error", "写入错误"},
    {"title.fileFilter", "Config Files (*.Qcf)", "Config Files (*.Qcf)"},
    {"DeliverDialog", "File transfer progress", "文件传送进程"},
    {"DeliverDialog.Label3", "Write progress", "写入进程"},
    {"DeliverDialog.Label2", "Have already completed", "已经完成"},
    {"DeliverDialog.CancelButton", "Cancel", "取消"},
    {"Reminder", "HINT", "提示"},
    {"Reminder.Label110", "Write the config successfully!", "写入完成"},
    {"msg.exitConfirm", "Do you make sure to exit?", "你确信退出吗？"},
    {"title.exitConfirm", "Warning", "警  告"},

    // --- main window: "Setup " ---
    {"FrmMain.Frame2_81", "Communications settings", "通信设置"},
    {"FrmMain.Frame2_82", "Security settings", "安全设置"},
    {"FrmMain.Frame2_83", "Change password", "修改密码"},
    {"FrmMain.Label66_9", "COM port :", "COM 端口"},
    {"FrmMain.Label66_0", "Baud rate :", "波特率"},
    {"FrmMain.Label66_1", "Data Bit :", "数据位"},
    {"FrmMain.Label66_2", "Parity bit :", "奇偶校验位"},
    {"FrmMain.Label66_3", "Stop bit :", "停止位"},
    // The line's fixed values read the same in both languages; the port really runs
    // with 2 stop bits although the label says 1.
    {"FrmMain.Label66_5", "9600", "9600"},
    {"FrmMain.Label66_7", "8", "8"},
    {"FrmMain.Label66_10", "No", "No"},
    {"FrmMain.Label66_8", "1", "1"},
    {"FrmMain.OperatorPass_Command", "Operator", "操作员"},
    {"FrmMain.TechnicianPass_Command", "Technician", "技术员"},
    {"FrmMain.EngineerPass_Command", "Engineer", "工程师"},
    {"msg.portCannotOpen", "The Com%1 can't open! Please select other one!",
     "Com%1口打开错误！请重新设置！"},
    {"title.portCannotOpen", "Warning", "通讯口设置错误"},
    {"msg.portNoPermission",
     "You lack permission for this port: have an administrator add your account to the "
     "'dialout' group (sudo usermod -aG dialout $USER), then log in again.",
     "您没有使用此端口的权限：请管理员将您的账户加入 'dialout' 组"
     "（sudo usermod -aG dialout $USER），然后重新登录。"},

    // --- main window: rows owned by later pages, applied when their controls exist ---
    {"FrmMain.Remote_Command_0", "Start", "起动"},
    {"FrmMain.Remote_Command_1", "Stop", "停机"},
    {"FrmMain.Remote_Command_2", "Test", "试机"},
    {"FrmMain.Remote_Command_3", "Auto", "自动"},
    {"FrmMain.Remote_Command_4", "Manual", "手动"},
    {"FrmMain.NORMAL_Label", "NORMAL", "正  常"},
    {"FrmMain.Label2_225", "Engine Under Speed", "发点欠速阈值"},
    {"FrmMain.OPCurve_Command.toolTip", "", "查看曲线"},
    {"FrmMain.TemFuelCurve_Command.toolTip", "", "查看曲线"},
    {"FrmMain.Analog1_Command.toolTip", "", "查看曲线"},
    {"FrmMain.Analog2_Command.toolTip", "", "查看曲线"},
    {"FrmMain.Soft_ADDR_TextBox.toolTip", "", "模块地址"},
    {"FrmMain.Soft_ADDR_UpDown.toolTip", "", "模块地址"},
    {"FrmMain.Label55_0.toolTip", "", "模块类型"},
    // The description holds 38 single-byte characters, or 19 Chinese ones.
    {"FrmMain.Text1_5.maxLength", "38", "19"},

    // --- main window: "Adjust" ---
    {"FrmMain.Frame8_0", "Mains Volt", "市电电压"},
    {"FrmMain.Frame8_1", "Gens Volt", "发电电压"},
    {"FrmMain.Frame8_2", "Load Current", "负载电流"},
    {"FrmMain.Frame8_3", "Engine", "发动机"},
    {"FrmMain.Command4_0..3", "Default", "设置默认"},
    {"FrmMain.Command3_0..3", "Set All", "设置全部"},
    {"FrmMain.Command2_0..13", "Set", "设置"},
    {"FrmMain.LblCaption_9", "Water Temp", "水温"},
    {"FrmMain.LblCaption_10", "Oil pressure", "油压"},
    {"FrmMain.LblCaption_11", "Fuel level", "液位"},
    {"FrmMain.LblCaption_12", "Battery Volt", "电池电压"},
    {"FrmMain.LblCaption_13", "Charge Volt", "充电机"},
    {"FrmMain.LblCaption_14", "Config Sensor", "编程传感器"},
    {"FrmMain.Label5", "Com State:", "通讯状态："},

    // --- main window: " Remote supervision ", "Engine  Run" and "Date" (live pages) ---
    {"FrmMain.WARN_Label_0..1", "WARNING", "警告"},
    {"FrmMain.SHUTDOWN_Label_0..1", "SHUTDOWN", "停机"},
    {"FrmMain.GENS_State_Label", "GENS STATE", "发电状态"},
    {"FrmMain.MAINS_State_Label", "MAINS STATE", "市电状态"},
    {"FrmMain.TXD_Lamp_Label", "TXD", "发送"},
    {"FrmMain.RXD_Lamp_Label", "RXD", "接收"},
    {"FrmMain.Load_Label", "LOAD", "负载"},
    {"FrmMain.Volt_Frame", "Generator", "发电机"},
    {"FrmMain.Test_Lamp_Label_4..8", "V", "V"},
    {"FrmMain.Test_Misc_Label_14", "Hz", "Hz"},
    {"FrmMain.Engine_Frame", "Engine", "发动机"},
    {"FrmMain.Test_Misc_Label_6", "Tachometer", "转速"},
    {"FrmMain.Test_Misc_Label_7", "Battery Volt", "电池电压"},
    {"FrmMain.Test_Misc_Label_8", "D+ Volt", "充电电压"},
    {"FrmMain.Test_Misc_Label_9", "Generator Run Time", "运行时间"},
    {"FrmMain.Test_Misc_Label_12", "r/min", "r/min"},
    {"FrmMain.Test_Misc_Label_13", "Hour:Min", "时:分"},
    {"FrmMain.StateName_Label", "Module runing state", "模块运行状态"},
    {"FrmMain.Mode_Frame", "Mode", "工作模式"},
    {"FrmMain.Test_Misc_Label_0", "Auto", "自动"},
    {"FrmMain.Test_Misc_Label_1", "Manual", "手动"},
    {"FrmMain.Test_Misc_Label_3", "Test", "试机"},
    {"FrmMain.Test_Misc_Label_4", "Stop", "停机"},
    {"FrmMain.Test_Misc_Label_5", "Alarm", "报警"},
    {"FrmMain.Remote_Frame", "Remote control", "远程控制"},
    {"FrmMain.ModInf_Frame", "Module information", "模块信息"},
    {"FrmMain.DIn_Frame", "Digital Inputs", "开关量输入"},
    {"FrmMain.DOut_Frame", "Digital Outputs", "开关量输出"},
    {"FrmMain.Input_Label_1", "Digital input 1", "开关量输入1"},
    {"FrmMain.Input_Label_2", "Digital input 2", "开关量输入2"},
    {"FrmMain.Input_Label_3", "Digital input 3", "开关量输入3"},
    {"FrmMain.Input_Label_4", "Digital input 4", "开关量输入4"},
    {"FrmMain.Input_Label_5", "Digital input 5", "开关量输入5"},
    {"FrmMain.Input_Label_7", "Emerg.Stop input", "紧急停机输入"},
    {"FrmMain.Out_Label_1", "Digital output 1", "开关量输出1"},
    {"FrmMain.Out_Label_2", "Digital output 2", "开关量输出2"},
    {"FrmMain.Out_Label_3", "Digital output 3", "开关量输出3"},
    {"FrmMain.Out_Label_4", "Digital output 4", "开关量输出4"},
    {"FrmMain.Out_Label_0", "Digital output 5", "开关量输出5"},
    {"FrmMain.Label57_4", "Start relay active", "起动继电器输出"},
    {"FrmMain.Label57_5", "Fuel relay active", "燃油继电器输出"},
    {"FrmMain.EngRun_Read_Frame", "Current module reading", "模块当前读数"},
    {"FrmMain.EngRun_Hours_Label", "Hours run", "运行时间"},
    {"FrmMain.hour_eng", "Hour:Mins", "时:分"},
    {"FrmMain.EngRun_Starts_Label", "Number of starts", "起动次数"},
    {"FrmMain.EngRun_Set_Frame", "Set module counters", "设置模块计数"},
    {"FrmMain.EngRun_SetHours_Label", "Hours run", "运行时间"},
    {"FrmMain.EngRun_Colon_Label", ":", ":"},
    {"FrmMain.EngRun_SetHourMin_Label", "Hour:Mins", "时:分"},
    {"FrmMain.EngRun_SetStarts_Label", "Number of starts", "起动次数"},
    {"FrmMain.RuntimeSet_Command", "Set", "设置"},
    {"FrmMain.RunNumSet_Command", "Set", "设置"},
    {"FrmMain.Date_Read_Frame", "Current Module Reading", "模块当前读数"},
    {"FrmMain.Label2_103", "Date", "日期"},
    {"FrmMain.Label2_105", "Time", "时间"},
    {"FrmMain.Date_Set_Frame", "Set Module Date / Time To...", "设置模块日期/时间为..."},
    {"FrmMain.Label2_101", "Date", "日期"},
    {"FrmMain.Label2_102", "Time", "时间"},
    {"FrmMain.Command_Dg_0", "Set", "设置"},
    {"FrmMain.Command_Dg_1", "Use PC Time", "使用PC时间"},
    {"title.settingRefused", "Not sent", "未发送"},
};

const std::unordered_map<std::string_view, const TextRow *> &index() {
    static const auto map = [] {
        std::unordered_map<std::string_view, const TextRow *> m;
        for (const TextRow &row : Rows)
            m.emplace(row.key, &row);
        return m;
    }();
    return map;
}

} // namespace

std::span<const TextRow> textRows() {
    return Rows;
}

QString tx(std::string_view key, Lang lang) {
    const auto &map = index();
    const auto it = map.find(key);
    if (it == map.end()) {
        qWarning("trv572: no text for key \"%.*s\"", int(key.size()), key.data());
        return QString::fromUtf8(key.data(), qsizetype(key.size()));
    }
    return QString::fromUtf8(lang == Lang::Chinese ? it->second->zh : it->second->en);
}

} // namespace trv::app

/*
 * Holds the constant description of the main dialog: one table of controls and one of the fixed
 * list entries, joined by control number. Callers get references or pointers into these tables,
 * never copies, and nothing changes them after start-up. The vectors are filled during static
 * initialization, so another file's static initializer must not rely on them being ready.
 */
#include "linkterm/shell/control_table.h"

namespace linkterm {

namespace {

using K = ControlKind;

// Row order is creation order, and the numbers must match those the layout places. Several
// captions repeat, such as "16进制" on four boxes, so the last column tells them apart for a screen
// reader. Where a button's two strings are equal, as with "打开", SetControlText moves the
// accessible name along with the caption; where they differ, as with "发送" and "网络发送", the name
// stays and the new caption becomes the description. Editing one string can therefore change that
// behaviour.
const std::vector<ControlRow> kControls = {
    // Frames.
    {1151, K::Frame, "串口调试设置", "串口调试设置"},
    {1152, K::Frame, "网络调试设置", "网络调试设置"},
    {1175, K::Frame, "", "串口接收区框"},
    {1176, K::Frame, "", "网络接收区框"},
    {1177, K::Frame, "", "串口发送区框"},
    {1178, K::Frame, "", "网络发送区框"},
    // Serial settings.
    {1161, K::Label, "串口号", "串口号"},
    {1159, K::Label, "数据位", "数据位"},
    {1160, K::Label, "停止位", "停止位"},
    {1157, K::Label, "波特率", "波特率"},
    {1158, K::Label, "校验位", "校验位"},
    {1007, K::DropDownList, "", "串口号"},
    {1014, K::DropDownList, "", "数据位"},
    {1005, K::DropDownList, "", "停止位"},
    {1015, K::DropDownList, "", "波特率"},
    {1016, K::DropDownList, "", "校验位"},
    {1008, K::Button, "扫描", "扫描"},
    {1009, K::Button, "打开", "打开"},
    // Network settings.
    {1162, K::Label, "适配器", "适配器"},
    {1163, K::Label, "协议类型", "协议类型"},
    {1164, K::Label, "本地端口", "本地端口"},
    {1165, K::Label, "目标IP", "目标IP"},
    {1166, K::Label, "目标端口", "目标端口"},
    {1121, K::DropDownList, "", "适配器"},
    {1017, K::DropDownList, "", "协议类型"},
    {1125, K::Edit, "8800", "本地端口"},
    {1012, K::Edit, "8800", "目标端口"},
    {1013, K::IpAddress, "192.168.111.111", "目标IP"},
    {1193, K::CheckBox, "", "随机本地端口"},
    {1127, K::Button, "刷新", "刷新"},
    {1010, K::Button, "创建", "创建"},
    // Serial receive block.
    {1146, K::Label, "串口接收区", "串口接收区"},
    {1011, K::ReceiveArea, "", "串口接收区"},
    {1056, K::CheckBox, "16进制", "串口接收16进制"},
    {1147, K::CheckBox, "保存至文件", "串口保存至文件"},
    {1057, K::CheckBox, "停止显示", "串口停止显示"},
    {1039, K::Button, "清空显示", "串口接收清空显示"},
    // Network receive block.
    {1149, K::Label, "网络接收区", "网络接收区"},
    {1018, K::ReceiveArea, "", "网络接收区"},
    {1060, K::CheckBox, "16进制", "网络接收16进制"},
    {1145, K::CheckBox, "保存至文件", "网络保存至文件"},
    {1061, K::CheckBox, "停止显示", "网络停止显示"},
    {1043, K::Button, "清空显示", "网络接收清空显示"},
    // Serial send block.
    {1148, K::Label, "串口发送区", "串口发送区"},
    {1006, K::SendArea, "", "串口发送区"},
    {1065, K::CheckBox, "16进制", "串口发送16进制"},
    {1138, K::CheckBox, "发送文件", "串口发送文件"},
    {1139, K::CheckBox, "发送新行", "串口发送新行"},
    {1067, K::CheckBox, "循环发送", "串口循环发送"},
    {1153, K::Label, "间隔", "串口间隔"},
    {1051, K::NumberEdit, "500", "串口发送间隔(ms)"},
    {1154, K::Label, "ms", "串口间隔单位"},
    {1036, K::Button, "清空显示", "串口发送清空显示"},
    {1023, K::Button, "发送", "串口发送"},
    {1155, K::Label, "发送:", "串口发送计数"},
    {1077, K::Counter, "0", "串口已发送字节数"},
    {1156, K::Label, "接收:", "串口接收计数"},
    {1074, K::Counter, "0", "串口已接收字节数"},
    {1071, K::Button, "清除", "串口计数清除"},
    // Network send block.
    {1150, K::Label, "网络发送区", "网络发送区"},
    {1019, K::SendArea, "", "网络发送区"},
    {1052, K::CheckBox, "16进制", "网络发送16进制"},
    {1041, K::CheckBox, "发送文件", "网络发送文件"},
    {1120, K::CheckBox, "发送新行", "网络发送新行"},
    {1053, K::CheckBox, "循环发送", "网络循环发送"},
    {1169, K::Label, "间隔", "网络间隔"},
    {1069, K::NumberEdit, "500", "网络发送间隔(ms)"},
    {1170, K::Label, "ms", "网络间隔单位"},
    {1068, K::Button, "清空显示", "网络发送清空显示"},
    {1024, K::Button, "发送", "网络发送"},
    {1167, K::Label, "发送:", "网络发送计数"},
    {1076, K::Counter, "0", "网络已发送字节数"},
    {1168, K::Label, "接收:", "网络接收计数"},
    {1075, K::Counter, "0", "网络已接收字节数"},
    {1070, K::Button, "清除", "网络计数清除"},
    // Status row and picture.
    {1174, K::SunkenStatic, "串口状态：未打开", "串口状态"},
    {1143, K::SunkenStatic, "", "适配器地址"},
    {1173, K::SunkenStatic, "网络状态：未连接", "网络状态"},
    {1180, K::RadioButton, "Ping设备", "Ping设备"},
    {1191, K::Picture, "", "标志图片"},
};

// The last number is a zero-based index into the entries, so inserting an entry before the chosen
// one means raising it: 11 picks "115200", 3 picks "8 bit" and 1 picks "TCP Server". The drop-down
// lists 1007 and 1121 have no row, so a lookup here must allow for a list without one.
const std::vector<ListRow> kLists = {
    {1015,
     {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000", "57600",
      "115200", "128000", "256000"},
     11},
    {1014, {"5 bit", "6 bit", "7 bit", "8 bit"}, 3},
    {1016, {"NONE", "ODD", "EVEN", "MARK", "SPACE"}, 0},
    {1005, {"1 bit", "1.5 bit", "2 bit"}, 0},
    {1017, {"UDP", "TCP Server", "TCP Client"}, 1},
};

} // namespace

const std::vector<ControlRow>& MainDialogControls() {
    return kControls;
}

// A linear scan that returns the first match, so numbers must stay unique. The pointer goes into
// the constant table and stays valid until the program's static objects are destroyed.
const ControlRow* FindControlRow(int id) {
    for (const ControlRow& c : kControls)
        if (c.id == id)
            return &c;
    // An unknown number is an ordinary result, and callers must test for it.
    return nullptr;
}

const std::vector<ListRow>& MainDialogLists() {
    return kLists;
}

} // namespace linkterm

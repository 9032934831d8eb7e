#include "linkterm/shell/shell_commands.h"

#include "linkterm/shell/about_dialog.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/hex_edit_commands.h"
#include "linkterm/shell/main_dialog.h"
#include "linkterm/shell/text_encoding_choice.h"

#include <array>

namespace linkterm {

namespace {

// "停止显示": while ticked, the area's "16进制" box, "清空显示" and "保存至文件" are disabled.
void registerStopDisplay(int box, std::array<int, 3> controls) {
    RegisterCommand(box, [box, controls](int, int) {
        const bool stopped = IsControlChecked(box);
        for (int id : controls)
            EnableControl(id, !stopped);
    });
}

void registerClearArea(int button, int area) {
    RegisterCommand(button, [area](int, int) { SetControlText(area, QString()); });
}

// "循环发送": the channel's send button reads "开始发送" while the box is ticked.
void registerRepeatCaption(int box, int sendButton) {
    RegisterCommand(box, [box, sendButton](int, int) {
        SetControlText(sendButton,
                       IsControlChecked(box) ? QStringLiteral("开始发送") : QStringLiteral("发送"));
    });
}

} // namespace

void RegisterShellCommands() {
    RegisterCommand(kEscOrCloseBox, [](int, int) { ConfirmExit(); });
    RegisterCommand(kExitMenuItem, [](int, int) { ConfirmExit(); });
    RegisterAboutCommand();

    registerStopDisplay(1057, {1056, 1039, 1147});
    registerStopDisplay(1061, {1060, 1043, 1145});

    registerClearArea(1039, 1011);
    registerClearArea(1043, 1018);
    registerClearArea(1036, 1006);
    registerClearArea(1068, 1019);

    RegisterHexEditCommands();
    RegisterTextEncodingCommands();

    registerRepeatCaption(1067, 1023);
    registerRepeatCaption(1053, 1024);

    // The random local port box: the system chooses the port while it is ticked.
    RegisterCommand(1193, [](int, int) {
        if (IsControlChecked(1193)) {
            SetControlText(1125, QStringLiteral("随机"));
            EnableControl(1125, false);
        } else {
            EnableControl(1125, true);
            SetControlText(1125, QStringLiteral("8800"));
        }
    });
}

} // namespace linkterm

#include "linkterm/channels/file_commands.h"

#include "linkterm/channels/receive_delivery.h"
#include "linkterm/channels/receive_view_options.h"
#include "linkterm/datapath/capture_file.h"
#include "linkterm/datapath/send_file.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/ui_bridge.h"

namespace linkterm {

namespace {

const QString kFileTitle = QStringLiteral(" 信息提示 ");

std::optional<QString> askForFile(QWidget* dialog, platform::FileDialogKind kind) {
    return platform::chooseFile(
        {dialog,
         kind,
         {QStringLiteral("Text Files(*.txt)"), QStringLiteral("All Files(*.*)")},
         QStringLiteral("txt")});
}

void showPathIn(int area, const QString& path) {
    SetControlText(area, QString());
    SetControlText(area, path);
}

void enableAll(std::initializer_list<int> ids, bool enabled) {
    for (int id : ids)
        EnableControl(id, enabled);
}

void releaseReceiveArea(const CaptureControls& c) {
    enableAll({c.area, c.hexBox, c.clearButton}, true);
    // An area that went on showing the data keeps it; otherwise it held the file's name.
    if (!ShowsWhileCapturing(c.channel()))
        SetControlText(c.area, QString());
    SetShowsWhileCapturing(c.channel(), false);
    EnableControl(c.stopBox, true);
}

// Receive thread, once, after the slot has closed the file: the window shows that the capture
// has ended. The message is posted, so the thread goes on receiving (and showing) at once.
void captureWriteFailed(const CaptureControls& c) {
    platform::runOnUiThread([&c] {
        // The user may have unticked the box, or started another capture, meanwhile.
        if (!c.slot().isEmpty() || !IsControlChecked(c.box))
            return;
        SetControlChecked(c.box, false);
        releaseReceiveArea(c);
        platform::postToUiThread([] {
            platform::showMessageBox(MainDialog(),
                                     QStringLiteral("文件写入失败，已停止保存至文件！"), kFileTitle,
                                     platform::MsgIcon::Error);
        });
    });
}

} // namespace

const CaptureControls& SerialCaptureControls() {
    static const CaptureControls c{
        1147, 1011, 1056, 1039, 1057, SerialCaptureFile, SerialReceiveChannel};
    return c;
}

const CaptureControls& NetCaptureControls() {
    static const CaptureControls c{1145, 1018, 1060, 1043, 1061, NetCaptureFile, NetReceiveChannel};
    return c;
}

const SendFileControls& SerialSendFileControls() {
    static const SendFileControls c{1138, 1006, 1065, 1036, SerialSendFile};
    return c;
}

const SendFileControls& NetSendFileControls() {
    static const SendFileControls c{1041, 1019, 1052, 1068, NetSendFile};
    return c;
}

void ChooseCaptureFile(QWidget* dialog, const CaptureControls& c) {
    const std::optional<QString> path = askForFile(dialog, platform::FileDialogKind::Save);
    if (!path) {
        SetControlChecked(c.box, false);
        return;
    }
    platform::DataFile file = platform::DataFile::createAnew(*path);
    if (!file.isOpen()) {
        c.slot().holdFailed();
        platform::showMessageBox(dialog, QStringLiteral("文件打开失败！"), kFileTitle,
                                 platform::MsgIcon::Error);
        return;
    }
    // 保存时继续显示: the area goes on showing, in the form the file is written in.
    const bool keepShowing = ReceiveViewOption(kShowWhileCapturingItem);
    SetShowsWhileCapturing(c.channel(), keepShowing);
    c.slot().start(std::move(file), IsControlChecked(c.hexBox), [&c] { captureWriteFailed(c); });
    // What the display queue still holds arrived before the capture: it goes where it would have
    // gone, before the area is emptied for the file's name.
    DrainReceivedNow(c.channel());
    if (keepShowing) {
        enableAll({c.hexBox, c.stopBox}, false);
        return;
    }
    showPathIn(c.area, *path);
    enableAll({c.area, c.hexBox, c.clearButton, c.stopBox}, false);
}

void EndCapture(const CaptureControls& c) {
    c.slot().empty();
    releaseReceiveArea(c);
}

void ChooseSendFile(QWidget* dialog, const SendFileControls& c) {
    const std::optional<QString> path = askForFile(dialog, platform::FileDialogKind::Open);
    if (!path) {
        SetControlChecked(c.box, false);
        return;
    }
    platform::DataFile file = platform::DataFile::openForReading(*path);
    if (!file.isOpen()) {
        c.slot().holdFailed();
        platform::showMessageBox(nullptr, QStringLiteral("文件打开失败！"), kFileTitle,
                                 platform::MsgIcon::Error);
        return;
    }
    c.slot().hold(std::move(file));
    showPathIn(c.area, *path);
    enableAll({c.area, c.hexBox, c.clearButton}, false);
}

void EndSendFile(const SendFileControls& c) {
    c.slot().empty();
    enableAll({c.area, c.hexBox, c.clearButton}, true);
    SetControlText(c.area, QString());
}

void RegisterFileCommands() {
    for (const CaptureControls* c : {&SerialCaptureControls(), &NetCaptureControls()})
        RegisterCommand(c->box, [c](int, int) {
            if (IsControlChecked(c->box))
                ChooseCaptureFile(MainDialog(), *c);
            else
                EndCapture(*c);
        });
    for (const SendFileControls* c : {&SerialSendFileControls(), &NetSendFileControls()})
        RegisterCommand(c->box, [c](int, int) {
            if (IsControlChecked(c->box))
                ChooseSendFile(MainDialog(), *c);
            else
                EndSendFile(*c);
        });
}

} // namespace linkterm

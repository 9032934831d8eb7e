#pragma once
// The Ping dialog 121 "Ping工具": the address 1188 with its label "IP地址", "Ping" (1186, the
// default button) and "退出" (1187) side by side, and the read-only output 1184 below, whose
// text is only ever appended, across runs, for as long as the dialog is open.

#include <QDialog>

#include <cstdint>

class QPlainTextEdit;
class QPushButton;

namespace linkterm {

class IpAddressEdit;

inline constexpr int kPingDialog = 121;
inline constexpr int kPingOutput = 1184;
inline constexpr int kPingButton = 1186;
inline constexpr int kPingExitButton = 1187;
inline constexpr int kPingAddress = 1188;
inline constexpr int kPingCancel = 2; // Esc and the close box

class PingDialog : public QDialog {
public:
    // address: host byte order, shown in 1188.
    PingDialog(QWidget* owner, std::uint32_t address);

    IpAddressEdit* addressControl() const { return address_; }
    QPushButton* pingButton() const { return ping_; }
    QPushButton* exitButton() const { return exit_; }
    QPlainTextEdit* output() const { return output_; }

    void reject() override;

private:
    IpAddressEdit* address_ = nullptr;
    QPushButton* ping_ = nullptr;
    QPushButton* exit_ = nullptr;
    QPlainTextEdit* output_ = nullptr;
};

// The dialog's commands: 1186 starts a run; 1187 and 2 stop it and end the dialog with 2.
void PingDialogProc(PingDialog& dialog, int command);

// Runs the dialog modally, centred on the screen of its owner; returns its result (2).
int RunPingDialog(QWidget* owner, std::uint32_t address);

} // namespace linkterm

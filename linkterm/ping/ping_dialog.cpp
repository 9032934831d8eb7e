/*
 * Builds the modal Ping dialog and ties it to a run that works on another thread. Clicks on its
 * two buttons, and Esc or the close box by way of reject(), arrive in PingDialogProc, which starts
 * or stops a run. Each start hands the run a fresh DialogPingWindow, through which it reads the
 * address, appends its lines and gives the button back. Closing does not wait for the run, so that
 * object may outlive the dialog.
 */
#include "linkterm/ping/ping_dialog.h"

#include "linkterm/ping/ping_loop.h"
#include "linkterm/ping/ping_texts.h"
#include "linkterm/ping/ping_tool.h"
#include "linkterm/shell/dialog_font.h"
#include "linkterm/shell/ip_address_edit.h"

#include "platform/message_box.h"
#include "platform/ui_bridge.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace linkterm {

namespace {

// The run's way to its dialog: every call runs on the user-interface thread through the bridge
// and does nothing once the dialog is gone, so a stopped run that is still ending cannot touch
// a closed dialog or the next one.
class DialogPingWindow : public PingWindow {
public:
    explicit DialogPingWindow(PingDialog& dialog)
        : dialog_(&dialog), address_(dialog.addressControl()), ping_(dialog.pingButton()),
          output_(dialog.output()) {}

    void append(const QString& text) override {
        platform::runOnUiThread([&] {
            if (!output_)
                return;
            // The insertion point goes to the end and the text takes its place.
            output_->moveCursor(QTextCursor::End);
            // The texts break their lines with CR LF; here each pair becomes the single LF the
            // document uses for a new line.
            QString lines = text;
            lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            output_->insertPlainText(lines);
            // Set after the insertion, which may have raised the maximum.
            output_->verticalScrollBar()->setValue(output_->verticalScrollBar()->maximum());
        });
    }

    void enablePingButton(bool enabled) override {
        platform::runOnUiThread([&] {
            if (ping_)
                ping_->setEnabled(enabled);
        });
    }

    std::optional<std::uint32_t> readDestination() override {
        // Filled by reference and read after the call, so runOnUiThread must not return before the
        // lambda has run. It stays empty if the dialog is gone, just as for an incomplete address.
        std::optional<std::uint32_t> destination;
        platform::runOnUiThread([&] {
            if (address_ && address_->filledFieldCount() == 4)
                destination = address_->address();
        });
        return destination;
    }

    void showAddressError() override {
        platform::runOnUiThread([&] {
            if (dialog_)
                platform::showMessageBox(dialog_.data(), PingAddressErrorText(),
                                         PingAddressErrorTitle(), platform::MsgIcon::Error);
        });
    }

private:
    // QPointer turns null when its widget is deleted. The lambdas test and use it on the
    // user-interface thread, where widgets are deleted, so no deletion can come between the two.
    QPointer<QDialog> dialog_;
    QPointer<IpAddressEdit> address_;
    QPointer<QPushButton> ping_;
    QPointer<QPlainTextEdit> output_;
};

} // namespace

PingDialog::PingDialog(QWidget* owner, std::uint32_t address) : QDialog(owner) {
    setObjectName(QString::number(kPingDialog));
    setWindowTitle(QStringLiteral("Ping工具"));
    setFont(DialogFont(10));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    const QFont f = font();
    // Converts template units to pixels by the dialog's font, so setFont must come before this and
    // before the sizes below.
    auto px = [&](int x, int y, int w, int h) {
        const QSize pos = TemplateUnitsToPixels(f, x, y);
        return QRect(QPoint(pos.width(), pos.height()), TemplateUnitsToPixels(f, w, h));
    };
    setFixedSize(TemplateUnitsToPixels(f, 315, 198));

    auto* label = new QLabel(QStringLiteral("IP地址"), this);
    label->setAccessibleName(QStringLiteral("IP地址"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(px(10, 12, 30, 10));

    address_ = new IpAddressEdit(this);
    address_->setObjectName(QString::number(kPingAddress));
    address_->setAccessibleName(QStringLiteral("IP地址"));
    address_->setAddress(address);
    address_->setGeometry(px(42, 10, 110, 14));
    label->setBuddy(address_);

    ping_ = new QPushButton(QStringLiteral("Ping"), this);
    ping_->setObjectName(QString::number(kPingButton));
    ping_->setAccessibleName(QStringLiteral("Ping"));
    ping_->setDefault(true);
    ping_->setGeometry(px(165, 10, 60, 14));
    connect(ping_, &QPushButton::clicked, this, [this] { PingDialogProc(*this, kPingButton); });

    exit_ = new QPushButton(QStringLiteral("退出"), this);
    exit_->setObjectName(QString::number(kPingExitButton));
    exit_->setAccessibleName(QStringLiteral("退出"));
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter would
    // leave the dialog while 退出 has the focus, instead of pressing Ping.
    exit_->setAutoDefault(false);
    exit_->setGeometry(px(245, 10, 60, 14));
    connect(exit_, &QPushButton::clicked, this, [this] { PingDialogProc(*this, kPingExitButton); });

    output_ = new QPlainTextEdit(this);
    output_->setObjectName(QString::number(kPingOutput));
    output_->setAccessibleName(QStringLiteral("Ping结果"));
    output_->setReadOnly(true);
    output_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    output_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    output_->setGeometry(px(10, 32, 295, 156));

    address_->setFocus();
}

// QDialog brings Esc and the close box here. The base version is not called: PingDialogProc ends
// the dialog itself, with done(2), after stopping the run.
void PingDialog::reject() {
    PingDialogProc(*this, kPingCancel);
}

void PingDialogProc(PingDialog& dialog, int command) {
    switch (command) {
    case kPingButton:
        // Disabled at the click already, not only once the run's thread gets to it, so that a
        // quick second click cannot start a second run that cuts the first one off.
        dialog.pingButton()->setEnabled(false);
        StartPing(std::make_shared<DialogPingWindow>(dialog));
        break;
    case kPingExitButton:
    case kPingCancel:
        StopPing();
        dialog.done(2);
        break;
    default:
        break;
    }
}

int RunPingDialog(QWidget* owner, std::uint32_t address) {
    PingDialog dialog(owner, address);
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // For an area of 1920 x 1040 at the origin, center() is (959, 519), and a 600 x 400 dialog
        // goes to (659, 319).
        dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    return dialog.exec();
}

} // namespace linkterm

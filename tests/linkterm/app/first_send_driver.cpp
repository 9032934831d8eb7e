// One fresh start of the terminal for the first-send test: every part registered, the dialog
// built and shown, the port named by the first argument opened, the send area filled with the
// bytes of the second argument's length, "发送" pressed once, and, once the send has ended, the
// sent counter and its accessible description printed on standard output. Exit code 0 when all
// of it happened, 1 when a step failed, 2 on a message box.

#include "linkterm/app/register_all_parts.h"
#include "linkterm/serial/serial_channel.h"
#include "linkterm/serial/serial_send.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"
#include "platform/message_box.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <cstdlib>

using namespace linkterm;

namespace {

bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 20000)
            return false;
        QApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

void press(int id) {
    static_cast<QAbstractButton*>(Control(id))->click();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 1;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QString port = QString::fromLocal8Bit(argv[1]);
    const int length = std::atoi(argv[2]);
    platform::MessageBoxRecorder boxes;

    RegisterAllParts();
    const auto dialog = CreateMainDialog();
    dialog->show();
    QApplication::processEvents();

    auto* ports = qobject_cast<QComboBox*>(Control(1007));
    if (!ports || ports->findText(port) < 0)
        return 1;
    ports->setCurrentIndex(ports->findText(port));
    press(1009);
    if (!SerialPortIsOpen())
        return boxes.texts().empty() ? 1 : 2;
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text.append(static_cast<char>('a' + i % 26));
    SetControlText(1006, QString::fromLatin1(text));
    press(1023);
    if (!waitFor([] { return !SerialSending(); }))
        return 1;
    QApplication::processEvents();
    const QString description =
        QAccessible::queryAccessibleInterface(Control(1077))->text(QAccessible::Description);
    std::printf("%s %s\n", qPrintable(GetControlText(1077)), qPrintable(description));
    std::fflush(stdout);
    RunCloseSteps();
    return boxes.texts().empty() ? 0 : 2;
}

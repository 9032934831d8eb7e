#pragma once
// The terminal's main dialog with the serial side connected, a pseudo-terminal registered in
// the device map as COM3, and every message box recorded.

#include "linkterm/channels/byte_counter.h"
#include "linkterm/channels/file_commands.h"
#include "linkterm/datapath/area_text.h"
#include "linkterm/datapath/capture_file.h"
#include "linkterm/datapath/send_file.h"
#include "linkterm/datapath/text_encoding.h"
#include "linkterm/datapath/zero_marks.h"
#include "linkterm/serial/serial_channel.h"
#include "linkterm/serial/serial_commands.h"
#include "linkterm/serial/serial_send.h"
#include "linkterm/shell/controls.h"
#include "linkterm/shell/dispatch.h"
#include "linkterm/shell/main_dialog.h"
#include "linkterm/shell/shell_commands.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/serial_device_map.h"
#include "platform/settings_store.h"
#include "tests/support/fixtures/process_resources.h"
#include "tests/support/fixtures/pty_pair.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace serialtest {

// Runs the window's pending calls until pred holds or timeoutMs passed (a generous bound for
// "it happened at all", never a measured time).
inline bool waitFor(const std::function<bool()>& pred, int timeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

inline QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The same bytes for the same seed in every run.
inline QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32*>(b.data()), size / 4);
    return b;
}

inline QByteArray sha256(const QByteArray& b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}

// Serves the window for about a second, as a user's window keeps running, and returns how
// busy the busiest other thread was meanwhile.
inline double BusiestThreadWhileTheWindowRuns() {
    return testsupport::BusiestOtherThreadShare([] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1000) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
    });
}

struct SerialChannelTest : testing::Test {
    platform::MessageBoxRecorder boxes;
    platform::FileDialogRecorder fileDialogs;
    testsupport::PtyPair pty;
    std::unique_ptr<QDialog> dialog;

    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        platform::setSerialDiscoveryForTesting(
            [] { return std::vector<platform::DiscoveredSerialPort>{}; });
        QFile::remove(platform::serialDeviceMapFile());
        ASSERT_EQ(platform::registerSerialDevice(pty.slavePath(), 3), 3);
        linkterm::ClearZeroMarks(*linkterm::ZeroMarksOf(1011));
        linkterm::ClearZeroMarks(*linkterm::ZeroMarksOf(1006));
        linkterm::ClearDispatch();
        linkterm::RegisterShellCommands();
        linkterm::RegisterSerialChannel();
        linkterm::RegisterFileCommands();
        // Every test starts in UTF-8, whatever encoding a test before it (in this process) chose.
        platform::saveSetting(QStringLiteral("linkterm"), QStringLiteral("Terminal"),
                              QStringLiteral("TextEncoding"),
                              linkterm::encodingName(linkterm::TextEncoding::Utf8));
        dialog = linkterm::CreateMainDialog();
        dialog->show();
        QApplication::processEvents();
        linkterm::ResetSerialCounters();
    }
    void TearDown() override {
        linkterm::ShutdownSerialSender();
        linkterm::CloseSerialPort();
        linkterm::SerialCaptureFile().empty();
        linkterm::SerialSendFile().empty();
        dialog.reset();
        linkterm::ClearDispatch();
        platform::setSerialDiscoveryForTesting({});
    }

    // A click as the user gives it: a box toggles, then the dispatch runs.
    void click(int id) { static_cast<QAbstractButton*>(linkterm::Control(id))->click(); }
    void openPort() {
        click(1009);
        ASSERT_TRUE(linkterm::SerialPortIsOpen()) << boxes.texts().size();
    }
    linkterm::AreaText& receiveArea() {
        return *dynamic_cast<linkterm::AreaText*>(linkterm::Control(1011));
    }
    QString counter(int id) { return linkterm::GetControlText(id); }

    // What the terminal wrote to the device, read while the window keeps running (the sender
    // reaches the window while it sends): until count bytes came or timeoutMs passed.
    QByteArray sent(int count, int timeoutMs = 10000) {
        QByteArray out;
        waitFor(
            [&] {
                out.append(pty.readAvailable(0));
                return out.size() >= count;
            },
            timeoutMs);
        return out;
    }
    // Everything written within ms (for "nothing more comes").
    QByteArray sentWithin(int ms) {
        QByteArray out;
        waitFor(
            [&] {
                out.append(pty.readAvailable(0));
                return false;
            },
            ms);
        return out;
    }
};

} // namespace serialtest

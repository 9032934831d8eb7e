/*
 * Small helpers that drive a window as a user would, wait with the event loop running, and set up
 * or clear what a test needs around it.
 */
#include "tests/thermocfg/ui/support/ui_test_support.h"

#include "platform/settings_store.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace uitest {

// A name that matches no button does nothing, so a mistyped one shows only in the checks that
// follow.
void Press(QWidget& root, const QString& name) {
    auto* button = root.findChild<QAbstractButton*>(name);
    if (!button)
        return;
    QTest::mouseClick(button, Qt::LeftButton);
}

QString MonitorText(QWidget& root) {
    auto* monitor = root.findChild<QPlainTextEdit*>(QStringLiteral("txtMonitor"));
    return monitor ? monitor->toPlainText() : QString();
}

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

int Count(const QString& text, const QString& part) {
    return static_cast<int>(text.count(part));
}

// Events are processed between the checks, so timers and serial input go on while a test waits.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

void ClearSettings() {
    QFile::remove(platform::settingsFolder() + QStringLiteral("/thermocfg.ini"));
}

SocatPair::SocatPair() {
    if (!dir_.isValid())
        return;
    socat_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    socat_.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + a(),
                                           QStringLiteral("pty,raw,echo=0,link=") + b()});
    if (!socat_.waitForStarted(5000))
        return;
    // A started process has not necessarily made its links yet, so both are waited for.
    ok_ = WaitFor([this] { return QFileInfo::exists(a()) && QFileInfo::exists(b()); }, 5000);
}

// Ends socat before the members go, while the folder with its links still exists.
SocatPair::~SocatPair() {
    if (socat_.state() != QProcess::NotRunning) {
        socat_.terminate();
        if (!socat_.waitForFinished(3000))
            socat_.kill();
        socat_.waitForFinished(1000);
    }
}

} // namespace uitest

#pragma once
// Helpers of the main window's tests: controls by window name, clicks, the monitor's text,
// frames written as byte lists, the settings file, and a linked pair of pseudo-terminals made by
// socat.

#include <QByteArray>
#include <QPlainTextEdit>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <initializer_list>

namespace uitest {

template <typename W = QWidget> W* Find(QWidget& root, const QString& name) {
    return root.findChild<W*>(name);
}

// A real mouse click on a button (it must be enabled to act, as for a user).
void Press(QWidget& root, const QString& name);

QString MonitorText(QWidget& root);
int Count(const QString& text, const QString& part);

// The bytes of a frame written as a list of values, such as {0x01, 0x03, 0x00, 0x29}.
QByteArray Bytes(std::initializer_list<int> values);

// Real time with a generous limit: true as soon as done() holds.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);

// Removes the tool's settings file, so that a test starts as a first run.
void ClearSettings();

// Two pseudo-terminals joined by socat: bytes written to one come out of the other.
class SocatPair {
public:
    SocatPair();
    ~SocatPair();
    bool ok() const { return ok_; }
    QString a() const { return dir_.filePath(QStringLiteral("A")); }
    QString b() const { return dir_.filePath(QStringLiteral("B")); }

private:
    QTemporaryDir dir_;
    QProcess socat_;
    bool ok_ = false;
};

} // namespace uitest

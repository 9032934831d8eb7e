#pragma once
// tq4802ctl as a child process of a test, run to its end with a chosen locale.

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ctltest {

struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
    QJsonObject Json() const; // standard output as one JSON object (a parse error fails the test)
};

QProcessEnvironment Environment(const QString& language);

// Runs the program to its end (with a generous limit for a loaded machine); input goes to its
// standard input.
CtlRun Ctl(const QStringList& arguments, const QString& language = QStringLiteral("C.UTF-8"),
           const QByteArray& input = {});

QStringList Lines(const QString& text);

} // namespace ctltest

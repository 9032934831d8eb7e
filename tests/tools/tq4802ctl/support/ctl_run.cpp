/*
 * Runs tq4802ctl as a child process with a chosen locale and given input, and hands its exit code
 * and decoded outputs to the test, which can split them into lines or parse them as JSON.
 */
#include "tests/tools/tq4802ctl/support/ctl_run.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace ctltest {

QJsonObject CtlRun::Json() const {
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
    return document.object();
}

QProcessEnvironment Environment(const QString& language) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LANGUAGE can outrank LC_ALL in the choice of message language, so an inherited value could
    // defeat the chosen locale.
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LC_ALL"), language);
    return env;
}

CtlRun Ctl(const QStringList& arguments, const QString& language, const QByteArray& input) {
    QProcess process;
    process.setProcessEnvironment(Environment(language));
    process.start(QStringLiteral(TQ4802CTL_PATH), arguments);
    CtlRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    // Ends the child's input once the data is written; a program reading to end of file would
    // otherwise wait until the limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // A crash gives -1, like a failed start or a time-out.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QStringList Lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace ctltest

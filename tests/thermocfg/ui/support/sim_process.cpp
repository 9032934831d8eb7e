/*
 * Runs the simulator as a child process and learns from its first output line which COM number and
 * device it took. If any step of the start fails, the number stays 0 and ok() is false.
 */
#include "tests/thermocfg/ui/support/sim_process.h"

#include <QFileInfo>

namespace uitest {

QString SimProgram() {
#ifdef TQ4802_SIM_PATH
    return QFileInfo::exists(QStringLiteral(TQ4802_SIM_PATH)) ? QStringLiteral(TQ4802_SIM_PATH)
                                                              : QString();
#else
    return {};
#endif
}

SimProcess::SimProcess(const QStringList& options) {
    const QString program = SimProgram();
    if (program.isEmpty())
        return;
    process_.start(program, options);
    if (!process_.waitForStarted(5000))
        return;
    // First line: "COM<n> <device path>".
    QByteArray line;
    // The line may arrive in pieces, so they are joined until the newline; 10 s without output
    // ends the wait.
    while (!line.contains('\n') && process_.waitForReadyRead(10000))
        line += process_.readAllStandardOutput();
    const QList<QByteArray> words = line.left(line.indexOf('\n')).split(' ');
    // "COM3 /dev/pts/5" gives number 3 and path /dev/pts/5.
    if (words.size() >= 2 && words[0].startsWith("COM")) {
        comNumber_ = words[0].mid(3).toInt();
        path_ = QString::fromLocal8Bit(words[1]);
    }
}

SimProcess::~SimProcess() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

void SimProcess::Pause(bool paused) {
    QProcess::execute(QStringLiteral("kill"),
                      {paused ? QStringLiteral("-STOP") : QStringLiteral("-CONT"),
                       QString::number(process_.processId())});
}

// Reading empties the buffer: each call returns only what came since the last, so a caller wanting
// the whole log must join the pieces.
QString SimProcess::log() {
    return QString::fromLocal8Bit(process_.readAllStandardError());
}

} // namespace uitest

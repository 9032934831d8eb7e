#pragma once
// The simulated module of a benchmark: started with its defaults (9600 bit/s, station 1) in the
// configuration folder the benchmark chose, and the COM number it took from its first line.

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace bench {

// Points the kit's configuration folder at `config` (for this process and the simulator) and
// starts tq4802-sim into `sim`; its COM number, or -1 (said on standard error) when it did not
// come up.
inline int StartSimulator(const QTemporaryDir& config, QProcess& sim) {
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    sim.start(QStringLiteral(TQ4802_SIM_PATH), {});
    QByteArray first;
    while (!first.contains('\n') && sim.waitForReadyRead(10000))
        first += sim.readAllStandardOutput();
    const auto match =
        QRegularExpression(QStringLiteral("^COM(\\d+) ")).match(QString::fromLatin1(first));
    if (!match.hasMatch()) {
        std::fprintf(stderr, "tq4802-sim did not start\n");
        return -1;
    }
    return match.captured(1).toInt();
}

} // namespace bench

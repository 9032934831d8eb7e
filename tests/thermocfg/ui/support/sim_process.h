#pragma once
// tq4802-sim as a child process of a test: started with its options, it registers itself in
// the test's serial device map and says which COM name it took; ended (SIGTERM) when the
// object goes.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace uitest {

class SimProcess {
public:
    explicit SimProcess(const QStringList& options);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool ok() const { return comNumber_ > 0; }
    int comNumber() const { return comNumber_; }
    QString comName() const { return QStringLiteral("COM%1").arg(comNumber_); }
    QString devicePath() const { return path_; }
    // What the simulator wrote on standard error so far (its log with -v).
    QString log();
    // Stops the simulator's process (SIGSTOP) or lets it go on (SIGCONT): a module that falls
    // silent and comes back on the same port.
    void Pause(bool paused);

private:
    QProcess process_;
    int comNumber_ = 0;
    QString path_;
};

// The simulator's program, when the build made it.
QString SimProgram();

} // namespace uitest

/*
 * Polls done, running pending Qt events and sleeping 1 ms between checks; a done that is already
 * true returns without pumping.
 */
#include "linkterm/datapath/worker_wait.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace linkterm {

void PumpUiCalls() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    platform::sleepMs(1);
}

void WaitOnUiThreadUntil(const std::function<bool()>& done) {
    while (!done())
        PumpUiCalls();
}

} // namespace linkterm

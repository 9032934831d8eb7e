#include "linkterm/ping/ping_tool.h"

#include "linkterm/ping/ping_loop.h"

#include "linkterm/datapath/run_chain.h"

#include <QCoreApplication>

namespace linkterm {

namespace {

RunChain<PingRun>& runs() {
    static RunChain<PingRun> r;
    return r;
}

} // namespace

void StartPing(std::shared_ptr<PingWindow> window) {
    PingOptions options;
    options.processId = static_cast<std::uint32_t>(QCoreApplication::applicationPid());
    // The dialog's handle goes with the run, not with the next start, and is let go on the
    // user-interface thread, where it was made and where its dialog may be deleted.
    runs().start(
        [window = std::move(window), options](PingRun& run) { PingLoop(*window, run, options); },
        RunChain<PingRun>::Release::OnUiThread);
}

void StopPing() {
    runs().stop();
}

bool PingRunning() {
    return runs().active();
}

void ShutdownPing(const std::function<void()>& pump) {
    runs().shutdown(pump);
}

} // namespace linkterm

#include "linkterm/ping/ping_tool.h"

#include "linkterm/ping/ping_loop.h"

#include "platform/ui_bridge.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>
#include <thread>

namespace linkterm {

namespace {

class PingRuns {
public:
    ~PingRuns() {
        shutdown([] {});
    }

    void start(std::shared_ptr<PingWindow> window) {
        std::lock_guard lock(mutex_);
        if (current_)
            current_->stop();
        auto run = std::make_shared<PingRun>();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        current_ = run;
        lastEnded_ = ended;
        PingOptions options;
        options.processId = static_cast<std::uint32_t>(QCoreApplication::applicationPid());
        last_ = std::thread([previous = std::move(last_), run, ended, window = std::move(window),
                             options]() mutable {
            if (previous.joinable())
                previous.join();
            if (run->running())
                PingLoop(*window, *run, options);
            run->finish();
            // The dialog's handle goes with the run, not with the next start, and is let go on
            // the user-interface thread, where it was made and where its dialog may be deleted.
            platform::runOnUiThread([&] { window.reset(); });
            window.reset();
            ended->store(true);
        });
    }

    void stop() {
        std::lock_guard lock(mutex_);
        if (current_)
            current_->stop();
        current_.reset();
    }

    bool running() const {
        std::lock_guard lock(mutex_);
        return current_ && current_->running();
    }

    void shutdown(const std::function<void()>& pump) {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
        {
            std::lock_guard lock(mutex_);
            if (current_)
                current_->stop();
            current_.reset();
            thread = std::move(last_);
            ended = lastEnded_;
        }
        while (ended && !ended->load())
            pump();
        if (thread.joinable())
            thread.join();
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<PingRun> current_;
    std::shared_ptr<std::atomic<bool>> lastEnded_;
    std::thread last_;
};

PingRuns& runs() {
    static PingRuns r;
    return r;
}

} // namespace

void StartPing(std::shared_ptr<PingWindow> window) {
    runs().start(std::move(window));
}

void StopPing() {
    runs().stop();
}

bool PingRunning() {
    return runs().running();
}

void ShutdownPing(const std::function<void()>& pump) {
    runs().shutdown(pump);
}

} // namespace linkterm

#pragma once
// One run at a time, for work that a user starts and stops and that runs on a thread of its own
// (a send, a ping). Every start makes a run with its own stop flag on a new thread, which first
// waits until the thread before it has ended: two runs never overlap and a stopped run is never
// carried on by the next start. Stopping clears the run's flag and wakes it without waiting for
// its thread (the user-interface thread never waits for a worker that may be waiting for it).
//
// Run has active(), stop() (any thread) and finish() (marks the run ended by itself).

#include "platform/ui_bridge.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace linkterm {

template <class Run> class RunChain {
public:
    using Body = std::function<void(Run& run)>;
    // Where a run lets go of its body once it has ended.
    enum class Release { OnWorker, OnUiThread };

    RunChain() = default;
    ~RunChain() {
        std::thread thread = stopAll().first;
        if (thread.joinable())
            thread.join();
    }
    RunChain(const RunChain&) = delete;
    RunChain& operator=(const RunChain&) = delete;

    // Stops the current run (if any) and starts body as a new run; body is not called when the
    // run is stopped before its turn. With Release::OnUiThread the body (and what it holds) is
    // destroyed on the user-interface thread, where what it holds was made.
    void start(Body body, Release release = Release::OnWorker) {
        std::lock_guard lock(mutex_);
        if (current_)
            current_->stop();
        auto run = std::make_shared<Run>();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        current_ = run;
        lastEnded_ = ended;
        last_ = std::thread(
            [previous = std::move(last_), run, ended, body = std::move(body), release]() mutable {
                if (previous.joinable())
                    previous.join();
                if (run->active())
                    body(*run);
                run->finish();
                if (release == Release::OnUiThread)
                    platform::runOnUiThread([&] { body = nullptr; });
                body = nullptr; // the bridge is closed: the application is ending
                ended->store(true);
            });
    }

    void stop() {
        std::lock_guard lock(mutex_);
        if (current_)
            current_->stop();
    }

    // A run is active: started, and neither stopped nor ended by itself.
    bool active() const {
        std::lock_guard lock(mutex_);
        return current_ && current_->active();
    }

    // Stops and waits for every thread of the chain; pump is called while waiting so that the
    // threads' calls on the user-interface thread still run. For the exit.
    void shutdown(const std::function<void()>& pump) {
        auto [thread, ended] = stopAll();
        while (ended && !ended->load())
            pump();
        if (thread.joinable())
            thread.join();
    }

private:
    // Stops the current run and takes the last thread, with the flag it sets when it has ended.
    std::pair<std::thread, std::shared_ptr<std::atomic<bool>>> stopAll() {
        std::lock_guard lock(mutex_);
        if (current_)
            current_->stop();
        return {std::move(last_), lastEnded_};
    }

    mutable std::mutex mutex_;
    std::shared_ptr<Run> current_;
    std::shared_ptr<std::atomic<bool>> lastEnded_;
    std::thread last_;
};

} // namespace linkterm

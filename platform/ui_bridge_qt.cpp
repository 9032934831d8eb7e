#include "platform/ui_bridge.h"

#include "platform/queued_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// One call handed from a worker to the user-interface thread.
struct PendingCall {
    enum class State { Waiting, Running, Done, Dropped };
    State state = State::Waiting;
    const std::function<void()>* call = nullptr; // lives on the waiting worker's stack
};

std::mutex bridgeMutex;
std::condition_variable bridgeWake;
std::vector<std::shared_ptr<PendingCall>> pending; // calls not yet finished, under bridgeMutex
bool closed = false;                               // under bridgeMutex
QMetaObject::Connection appGoneConnection;         // user-interface thread only

void forget(const std::shared_ptr<PendingCall>& p) {
    pending.erase(std::remove(pending.begin(), pending.end(), p), pending.end());
}

// Drops every call that has not started; a call that is running finishes normally.
void dropWaitingCalls() {
    std::lock_guard lock(bridgeMutex);
    for (const auto& p : pending)
        if (p->state == PendingCall::State::Waiting)
            p->state = PendingCall::State::Dropped;
    bridgeWake.notify_all();
}

// Sent with the posted event. If Qt deletes the event without delivering it (its receiver or the
// application went away), the destructor drops the call so that its worker does not wait forever.
struct DropIfNeverRun {
    std::shared_ptr<PendingCall> p;
    explicit DropIfNeverRun(std::shared_ptr<PendingCall> call) : p(std::move(call)) {}
    DropIfNeverRun(DropIfNeverRun&&) = default;
    DropIfNeverRun(const DropIfNeverRun&) = delete;
    ~DropIfNeverRun() {
        if (!p)
            return; // moved from
        std::lock_guard lock(bridgeMutex);
        if (p->state == PendingCall::State::Waiting) {
            p->state = PendingCall::State::Dropped;
            bridgeWake.notify_all();
        }
    }
};

void runPosted(const std::shared_ptr<PendingCall>& p) {
    {
        std::lock_guard lock(bridgeMutex);
        if (p->state != PendingCall::State::Waiting)
            return; // dropped: the worker has left and its call must not run
        p->state = PendingCall::State::Running;
    }
    (*p->call)();
    std::lock_guard lock(bridgeMutex);
    p->state = PendingCall::State::Done;
    bridgeWake.notify_all();
}

void watchApplication(QCoreApplication* app) {
    if (appGoneConnection)
        return;
    appGoneConnection = QObject::connect(app, &QObject::destroyed, [] {
        QObject::disconnect(appGoneConnection);
        appGoneConnection = {};
        dropWaitingCalls();
    });
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { closeUiBridge(); });
}

} // namespace

bool runOnUiThread(const std::function<void()>& call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QThread::currentThread() == app->thread()) {
        watchApplication(app);
        call();
        return true;
    }
    auto p = std::make_shared<PendingCall>();
    p->call = &call;
    {
        std::lock_guard lock(bridgeMutex);
        if (closed)
            return false;
        pending.push_back(p);
    }
    const bool posted = PostQueuedCall(app, [guard = DropIfNeverRun(p)] { runPosted(guard.p); });
    std::unique_lock lock(bridgeMutex);
    if (!posted && p->state == PendingCall::State::Waiting)
        p->state = PendingCall::State::Dropped;
    bridgeWake.wait(lock, [&] {
        return p->state == PendingCall::State::Done || p->state == PendingCall::State::Dropped;
    });
    const bool ran = p->state == PendingCall::State::Done;
    forget(p);
    return ran;
}

void postToUiThread(std::function<void()> call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    {
        std::lock_guard lock(bridgeMutex);
        if (closed)
            return;
    }
    PostQueuedCall(app, [call = std::move(call)] {
        {
            std::lock_guard lock(bridgeMutex);
            if (closed)
                return;
        }
        call();
    });
}

void closeUiBridge() {
    {
        std::lock_guard lock(bridgeMutex);
        closed = true;
    }
    dropWaitingCalls();
}

int waitingUiCalls() {
    std::lock_guard lock(bridgeMutex);
    return static_cast<int>(std::count_if(pending.begin(), pending.end(), [](const auto& p) {
        return p->state == PendingCall::State::Waiting;
    }));
}

void reopenUiBridge() {
    std::lock_guard lock(bridgeMutex);
    closed = false;
}

} // namespace platform

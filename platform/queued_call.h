#pragma once
// Hands a call to the thread of a Qt object through Qt's posted-event queue, from any thread.
// Qt orders the hand-off with a mutex inside its own library, which the thread checker of the
// sanitizer builds cannot see, so it took what the call carries for a race. A mutex of this
// project's own, held while the call is posted and taken again before the call runs or is
// destroyed unrun, makes the same order visible: what the call carries is then checked like
// every other access, with nothing left out.

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

namespace platform {

// Recursive: Qt destroys a call it refuses inside the posting itself, on the posting thread.
std::recursive_mutex& queuedCallMutex();

template <class F> class HandedOverCall {
public:
    explicit HandedOverCall(F call) : call_(std::move(call)) {}
    HandedOverCall(HandedOverCall&& other) noexcept
        : call_(std::move(other.call_)), armed_(std::exchange(other.armed_, false)) {}
    HandedOverCall(const HandedOverCall&) = delete;
    HandedOverCall& operator=(const HandedOverCall&) = delete;
    HandedOverCall& operator=(HandedOverCall&&) = delete;
    ~HandedOverCall() {
        if (armed_) {
            std::lock_guard lock(queuedCallMutex());
        }
    }
    void operator()() {
        { std::lock_guard lock(queuedCallMutex()); }
        call_();
    }

private:
    F call_;
    bool armed_ = false;
    template <class G> friend bool PostQueuedCall(QObject* receiver, G&& call);
};

// Queues call to run on receiver's thread; returns whether Qt took it. A call Qt deletes without
// running (its receiver or the application went away) is destroyed on the receiver's thread.
template <class F> bool PostQueuedCall(QObject* receiver, F&& call) {
    HandedOverCall<std::decay_t<F>> handed(std::forward<F>(call));
    std::lock_guard lock(queuedCallMutex());
    handed.armed_ = true;
    return QMetaObject::invokeMethod(receiver, std::move(handed), Qt::QueuedConnection);
}

} // namespace platform

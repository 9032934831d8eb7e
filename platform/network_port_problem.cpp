/*
 * Keeps the latest problem of each address in one process-wide map, which a single mutex guards.
 * Recording again replaces the former problem, and clearing an address that has none changes
 * nothing.
 */
#include "platform/network_port_problem.h"

#include <map>
#include <mutex>

namespace platform {

namespace {
std::mutex& problemsMutex() {
    static std::mutex m;
    return m;
}
std::map<QString, NetworkPortProblem>& problems() { // under problemsMutex()
    static std::map<QString, NetworkPortProblem> p;
    return p;
}
} // namespace

void recordNetworkPortProblem(const QString& address, const NetworkPortProblem& problem) {
    std::lock_guard lock(problemsMutex());
    problems()[address] = problem;
}

void clearNetworkPortProblem(const QString& address) {
    std::lock_guard lock(problemsMutex());
    problems().erase(address);
}

// Returns a copy made under the lock, so another thread may replace or erase the record meanwhile.
std::optional<NetworkPortProblem> lastNetworkPortProblem(const QString& address) {
    std::lock_guard lock(problemsMutex());
    const auto it = problems().find(address);
    if (it == problems().end())
        return std::nullopt;
    return it->second;
}

} // namespace platform

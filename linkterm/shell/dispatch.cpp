/*
 * Keeps the handler table and the two step lists in one function-local static, which the Register
 * functions fill and MainDialogProc and the Run functions read. Nothing here locks, so
 * registration and dispatch belong on the same thread.
 */
#include "linkterm/shell/dispatch.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace linkterm {

namespace {

// User-interface thread only.
struct DispatchTable {
    std::unordered_map<int, CommandHandler> commands;
    std::vector<std::function<void()>> closeSteps;
    std::vector<std::function<void()>> startSteps;
};

DispatchTable& table() {
    // Built on first use, so a registration made during static initialisation still finds a
    // constructed table.
    static DispatchTable t;
    return t;
}

} // namespace

void RegisterCommand(int id, CommandHandler handler) {
    table().commands[id] = std::move(handler);
}

void MainDialogProc(int id, int code) {
    const auto it = table().commands.find(id);
    if (it == table().commands.end() || !it->second)
        return;
    // A copy, so that a handler may register another handler for its own number while it runs.
    const CommandHandler handler = it->second;
    handler(id, code);
}

void RegisterCloseStep(std::function<void()> step) {
    table().closeSteps.push_back(std::move(step));
}

void RunCloseSteps() {
    // Iterating over a copy lets a step register another step; the new one waits for the next run.
    const auto steps = table().closeSteps;
    for (const auto& step : steps)
        if (step)
            step();
}

void RegisterStartStep(std::function<void()> step) {
    table().startSteps.push_back(std::move(step));
}

void RunStartSteps() {
    const auto steps = table().startSteps;
    for (const auto& step : steps)
        if (step)
            step();
}

void ClearDispatch() {
    table() = DispatchTable{};
}

} // namespace linkterm

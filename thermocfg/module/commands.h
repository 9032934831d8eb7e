#pragma once
// Every command button of the main window as a pure function from a snapshot of the input
// fields to what the window then does: the First actions (always), then either a check message
// (nothing sent) or the Then actions and the request text for SendRequest.

#include "thermocfg/module/fields.h"
#include "thermocfg/module/guard_values.h"

#include <optional>
#include <string>

namespace thermocfg {

// The command buttons, by their window names.
enum class Command {
    // reads
    Command8,
    Command9,
    B_read,
    Command2,
    Command11,
    Command25,
    Command20,
    Command7,
    Command27,
    Command15,
    Command58,
    Command18,
    Command65,
    Command57,
    // single-register writes
    Command3,
    Command10,
    B_set,
    Command26,
    Command16,
    Command6,
    Command64,
    Command60,
    Command21,
    Command59,
    Command83,
    // four-channel writes
    Command12,
    Command17,
    Command13,
    Command14,
};

struct CommandOutcome {
    // Applied in this order by the window: pendingKind and blanks are all the changes that took
    // place (the First ones always; the Then ones only when no check failed).
    std::optional<std::int32_t> pendingKind;
    std::vector<FieldUpdate> blanks;
    std::optional<QString> checkMessage; // shown in an OK-only box; nothing is sent
    std::optional<std::string> request;  // request text for SendRequest
};

CommandOutcome RunCommand(Command command, const FieldSnapshot& fields, const GuardValues& guards);

} // namespace thermocfg

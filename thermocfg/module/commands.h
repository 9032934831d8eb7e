#pragma once
// Every command button of the main window as a pure function from a snapshot of the input
// fields to what the window then does: the First actions (always), then either a check message
// (nothing sent) or the Then actions and the request text for SendRequest.

#include "thermocfg/module/fields.h"
#include "thermocfg/module/guard_values.h"

#include <QLocale>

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

// Numbers in the entries are read in the user's locale (QLocale::system()).
CommandOutcome RunCommand(Command command, const FieldSnapshot& fields, const GuardValues& guards);
// The same with the locale whose decimal separator the entries are written in.
CommandOutcome RunCommand(Command command, const FieldSnapshot& fields, const GuardValues& guards,
                          const QLocale& locale);

// Check messages of the commands (OK-only box, no icon, the program's title).
inline const QString kMsgChooseChannel = QStringLiteral("请先选择通道");
inline const QString kMsgChooseType = QStringLiteral("请先选择类型\n");
inline const QString kMsgChoose = QStringLiteral("请先选择\n");
// An entry that is empty, not a number, or out of its range: nothing is sent. Entries are
// checked after the command's list choices, the station (Slaveaddr) first, and before its Then
// actions, so only the First actions have taken place.
inline const QString kMsgBadStation = QStringLiteral("请输入有效的站地址");           // Slaveaddr
inline const QString kMsgBadKValue = QStringLiteral("请输入有效的K值");               // Array_Rp
inline const QString kMsgBadBValue = QStringLiteral("请输入有效的B值(-32768~32767)"); // Array_Bx
inline const QString kMsgBadOffset = QStringLiteral("请输入有效的偏移值(-3276.8~3276.7)"); // just1
inline const QString kMsgBadNewStation = QStringLiteral("请输入有效的新站地址"); // fhGPRSaddr

} // namespace thermocfg

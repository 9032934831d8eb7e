#pragma once
// 全部读取 as a plan: every value the main window shows, of all four channels where a value
// belongs to a channel and the module's own, one read command a step. The channel fields show
// one channel at a time, so the chosen channel is read last of the channels: the fields end up
// showing its values, as a read of each by hand would leave them.

#include "thermocfg/module/commands.h"

#include <QString>

#include <vector>

namespace thermocfg {

struct ReadAllStep {
    Command command;
    int channel = -1; // 0..3 for a channel's value, -1 for the module's
    QString label;    // what the monitor's progress line calls the value ("CH2 电阻值")
};

// chosenChannel: the position in CHx (0..3); a negative one reads as CH1 chosen.
std::vector<ReadAllStep> ReadAllPlan(int chosenChannel);

} // namespace thermocfg

/*
 * Builds the ordered steps of a full read: seven values for each of the four channels, then seven
 * of the module, 35 steps in all. The two tables set the order within each part.
 */
#include "thermocfg/module/read_all_plan.h"

#include "thermocfg/module/register_map.h"

namespace thermocfg {

namespace {

struct ValueRead {
    Command command;
    const char* name;
};

constexpr ValueRead kChannelReads[] = {
    {Command::Command8, "实时温度"},    {Command::Command11, "电阻值"},
    {Command::Command27, "传感器类型"}, {Command::Command15, "通道使能"},
    {Command::Command9, "K值"},         {Command::B_read, "B值"},
    {Command::Command2, "偏移值"},
};

constexpr ValueRead kModuleReads[] = {
    {Command::Command25, "模块温度"}, {Command::Command58, "ID"},    {Command::Command18, "IO输入"},
    {Command::Command20, "站地址"},   {Command::Command7, "波特率"}, {Command::Command57, "校验"},
    {Command::Command65, "停止位"},
};

} // namespace

std::vector<ReadAllStep> ReadAllPlan(int chosenChannel) {
    // A choice outside 0..3 on either side becomes channel 0, so the last channel pushed is a real
    // one and no channel is missed or read twice.
    const int chosen =
        chosenChannel >= 0 && chosenChannel < regs::kChannelCount ? chosenChannel : 0;
    std::vector<int> channels;
    for (int channel = 0; channel < regs::kChannelCount; ++channel)
        if (channel != chosen)
            channels.push_back(channel);
    // Chosen channel 1 gives the order 0, 2, 3, 1; its label counts from one, "CH2 ".
    channels.push_back(chosen);

    std::vector<ReadAllStep> steps;
    for (const int channel : channels)
        for (const ValueRead& read : kChannelReads)
            steps.push_back(
                {read.command, channel,
                 QStringLiteral("CH%1 ").arg(channel + 1) + QString::fromUtf8(read.name)});
    for (const ValueRead& read : kModuleReads)
        steps.push_back({read.command, -1, QString::fromUtf8(read.name)});
    return steps;
}

} // namespace thermocfg

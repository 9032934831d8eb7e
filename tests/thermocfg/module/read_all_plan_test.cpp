// 全部读取's plan: every value of every channel and of the module, the chosen channel last of
// the channels so that the channel fields end up showing its values.

#include "thermocfg/module/read_all_plan.h"

#include <gtest/gtest.h>

#include <set>

using namespace thermocfg;

TEST(ReadAllPlanTest, EveryValueOnceAndTheChosenChannelLast) {
    struct Case {
        int chosen;
        std::vector<int> channelOrder;
    };
    const Case cases[] = {{2, {0, 1, 3, 2}}, {0, {1, 2, 3, 0}}, {-1, {1, 2, 3, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        const auto steps = ReadAllPlan(c.chosen);
        ASSERT_EQ(steps.size(), 4u * 7u + 7u);
        std::set<std::pair<int, int>> seen;
        std::vector<int> order;
        for (const ReadAllStep& step : steps) {
            EXPECT_TRUE(seen.insert({static_cast<int>(step.command), step.channel}).second)
                << step.label.toStdString();
            if (step.channel >= 0 && (order.empty() || order.back() != step.channel))
                order.push_back(step.channel);
        }
        EXPECT_EQ(order, c.channelOrder);
        // The module's values come after every channel's.
        EXPECT_EQ(steps.back().channel, -1);
        EXPECT_EQ(steps[27].channel, order.back());
        EXPECT_EQ(steps[28].channel, -1);
    }
    EXPECT_EQ(ReadAllPlan(1)[0].label, QStringLiteral("CH1 实时温度"));
}

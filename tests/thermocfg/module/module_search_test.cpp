// 查找模块's search against scripted ports: every port at every rate in order, on past rates
// and ports that do not open, only a frame that answers the probe counts, and a stop ends it.

#include "thermocfg/module/module_search.h"

#include <gtest/gtest.h>

#include <functional>

using namespace thermocfg;
using Kind = SearchEvent::Kind;

namespace {

// Ports 1..n; `opens` and `answer` say what each (port, rate) does.
class ScriptedPorts : public SearchPort {
public:
    std::function<bool(int, int)> opens = [](int, int) { return true; };
    std::function<ByteArray(int, int)> answer = [](int, int) { return ByteArray{}; };
    std::vector<std::pair<int, int>> probed;
    bool open = false;

    bool Open(std::int32_t port, std::int32_t rate) override {
        EXPECT_FALSE(open) << "one port at a time";
        if (!opens(port, rate))
            return false;
        open = true;
        port_ = port;
        rate_ = rate;
        return true;
    }
    void Close() override { open = false; }
    void Send(const ByteArray&) override {
        probed.push_back({port_, rate_});
        pending_ = answer(port_, rate_);
    }
    ByteArray Take() override { return std::exchange(pending_, {}); }

private:
    int port_ = 0, rate_ = 0;
    ByteArray pending_;
};

const ByteArray kProbe = SealRequest("00 03 00 00 00 05").value();

std::vector<SearchEvent> RunToEnd(ModuleSearch& search, int stopAfterProbes = -1,
                                  ScriptedPorts* ports = nullptr) {
    std::vector<SearchEvent> events;
    for (platform::Tick now = 0; !search.Finished() && now < 600'000; ++now) {
        if (ports && stopAfterProbes >= 0 &&
            static_cast<int>(ports->probed.size()) >= stopAfterProbes)
            search.Stop();
        for (auto& e : search.Step(now))
            events.push_back(e);
    }
    return events;
}

TEST(ModuleSearchTest, EveryPortAtEveryRateUntilAModuleAnswers) {
    const std::vector<std::int32_t> rates = ModuleSearch::ModuleRates();
    EXPECT_EQ(rates,
              (std::vector<std::int32_t>{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}));
    ScriptedPorts ports;
    // Port 2 does not open; on port 3 the module answers at 115200 only (a refusal of the probe
    // is a module too), and a stray frame at 57600 is not taken for one.
    ports.opens = [](int port, int) { return port != 2; };
    ports.answer = [](int port, int rate) {
        if (port == 3 && rate == 57600)
            return SealRequest("01 06 00 00 00 05").value();
        if (port == 3 && rate == 115200)
            return SealRequest("01 83 02").value();
        return ByteArray{};
    };
    ModuleSearch search(ports, {1, 2, 3, 4}, rates, kProbe);
    const auto events = RunToEnd(search);

    std::vector<std::pair<int, int>> expected;
    for (int rate : rates)
        expected.push_back({1, rate});
    for (int rate : rates)
        expected.push_back({3, rate});
    EXPECT_EQ(ports.probed, expected) << "every rate of port 2 tried too, port 4 never";
    int notOpened = 0;
    for (const auto& e : events)
        notOpened += e.kind == Kind::Tried && !e.opened;
    EXPECT_EQ(notOpened, static_cast<int>(rates.size()));
    ASSERT_GE(events.size(), 2u);
    const SearchEvent& found = events[events.size() - 2];
    EXPECT_EQ(found.kind, Kind::Found);
    EXPECT_EQ(found.port, 3);
    EXPECT_EQ(found.rate, 115200);
    EXPECT_EQ(events.back().kind, Kind::Finished);
    EXPECT_FALSE(ports.open) << "the port is closed again";
}

TEST(ModuleSearchTest, StopsWhenToldAndFinishesWithoutAModule) {
    ScriptedPorts ports;
    ModuleSearch stopped(ports, {1, 2, 3}, ModuleSearch::ModuleRates(), kProbe);
    const auto events = RunToEnd(stopped, 3, &ports);
    EXPECT_EQ(ports.probed.size(), 3u);
    EXPECT_EQ(events.back().kind, Kind::Finished);
    EXPECT_LT(stopped.Done(), stopped.Total());
    EXPECT_FALSE(ports.open);

    ScriptedPorts silent;
    ModuleSearch all(silent, {1}, {9600, 115200}, kProbe);
    const auto none = RunToEnd(all);
    EXPECT_EQ(all.Done(), all.Total());
    for (const auto& e : none)
        EXPECT_NE(e.kind, Kind::Found);

    // The wait for an answer: twice the line time of the probe and its answer, plus 100 ms.
    EXPECT_EQ(ModuleSearch::ProbeWaitMs(kProbe, 1200), 2 * 192 + 100);
    EXPECT_EQ(ModuleSearch::ProbeWaitMs(kProbe, 115200), 150);
}

} // namespace

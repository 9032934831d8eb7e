// The live monitor's polling against a scripted module on a fake link and a clock the test
// moves: rounds of six reads in order, gaps for what is not answered (and polling goes on),
// refusals and stray frames never taken for values, and the interval kept.

#include "thermocfg/monitor/live_poller.h"

#include "thermocfg/module/answer_check.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace thermocfg;

namespace {

// A module behind the link: each request it gets is answered by `answer` (nothing when that
// gives an empty frame), `delayMs` later.
class ScriptedLink : public PollLink {
public:
    std::function<ByteArray(const ByteArray&)> answer;
    std::vector<ByteArray> sent;
    platform::Tick now = 0;
    int delayMs = 20;

    int overlaps = 0; // requests sent while an answer was still on its way

    void Send(const ByteArray& frame) override {
        overlaps += !pending.empty();
        sent.push_back(frame);
        ByteArray reply = answer ? answer(frame) : ByteArray{};
        if (!reply.empty())
            pending.push_back({now + static_cast<platform::Tick>(delayMs), reply});
    }
    ByteArray Take() override {
        ByteArray out;
        while (!pending.empty() && static_cast<std::int32_t>(now - pending.front().first) >= 0) {
            out.insert(out.end(), pending.front().second.begin(), pending.front().second.end());
            pending.pop_front();
        }
        return out;
    }

private:
    std::deque<std::pair<platform::Tick, ByteArray>> pending;
};

ByteArray Frame(std::initializer_list<std::uint8_t> bytes) {
    ByteArray b(bytes);
    std::uint8_t lo = 0, hi = 0;
    GetCRC(b, static_cast<std::int16_t>(b.size()), lo, hi);
    b.push_back(lo);
    b.push_back(hi);
    return b;
}

// The register word each read answers: channel n reads 200 + n tenths, the module 315, the
// inputs 0b0101.
ByteArray Module(const ByteArray& request) {
    const int reg = request[2] << 8 | request[3];
    std::uint16_t word = 0;
    if (reg >= 0x28 && reg <= 0x2B)
        word = static_cast<std::uint16_t>(200 + reg - 0x28);
    else if (reg == 0x20)
        word = 315;
    else if (reg == 0x04)
        word = 5;
    return Frame({request[0], 0x03, 0x02, static_cast<std::uint8_t>(word >> 8),
                  static_cast<std::uint8_t>(word & 0xFF)});
}

struct PollRun {
    ScriptedLink link;
    LivePoller poller;
    std::vector<LiveSample> samples;

    explicit PollRun(LivePollerSettings settings = {}) : poller(link, settings) {}
    // Steps the poller every millisecond for `ms`.
    void For(int ms) {
        for (int i = 0; i < ms; ++i, ++link.now)
            if (auto s = poller.Step(link.now, 1'700'000'000'000 + link.now))
                samples.push_back(*s);
    }
};

TEST(LivePollerTest, RoundsReadTheSixValuesInOrderAtTheInterval) {
    PollRun run;
    run.link.answer = Module;
    run.For(3500);
    ASSERT_EQ(run.samples.size(), 4u) << "rounds at 0, 1000, 2000 and 3000 ms";
    for (std::size_t i = 0; i < run.samples.size(); ++i)
        EXPECT_EQ(run.samples[i].elapsedMs, static_cast<qint64>(i) * 1000);
    const LiveSample& s = run.samples.front();
    for (int channel = 0; channel < 4; ++channel) {
        ASSERT_TRUE(s.values[channel].HasWord());
        EXPECT_EQ(s.values[channel].Tenths(), 200 + channel);
    }
    EXPECT_EQ(s.values[kLiveModuleTemperature].Tenths(), 315);
    EXPECT_EQ(s.values[kLiveInputs].word, 5);
    // The window's own read commands, station 1: CH1..CH4, module temperature, inputs.
    ASSERT_GE(run.link.sent.size(), 6u);
    const std::uint8_t registers[] = {0x28, 0x29, 0x2A, 0x2B, 0x20, 0x04};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(run.link.sent[i], SealRequest(QStringLiteral("01 03 00 %1 00 01")
                                                    .arg(registers[i], 2, 16, QLatin1Char('0'))
                                                    .toStdString())
                                        .value());
}

TEST(LivePollerTest, WhatIsNotAnsweredIsAGapAndPollingGoesOn) {
    struct Case {
        const char* what;
        std::function<ByteArray(const ByteArray&)> answer;
        LiveReading::State ch2;
    };
    const Case cases[] = {
        {"silence", [](const ByteArray&) { return ByteArray{}; }, LiveReading::State::NoAnswer},
        {"refusal",
         [](const ByteArray& r) {
             return Frame({r[0], 0x83, 0x02});
         },
         LiveReading::State::Refused},
        {"another station",
         [](const ByteArray& r) {
             ByteArray a = Module(r);
             a[0] = 2;
             std::uint8_t lo = 0, hi = 0;
             GetCRC(a, 5, lo, hi);
             a[5] = lo;
             a[6] = hi;
             return a;
         },
         LiveReading::State::NoAnswer},
        {"wrong CRC",
         [](const ByteArray& r) {
             ByteArray a = Module(r);
             a[4] ^= 1;
             return a;
         },
         LiveReading::State::NoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PollRun run;
        // Only CH2's read goes wrong; every other value is answered.
        run.link.answer = [&](const ByteArray& r) {
            return r[3] == 0x29 ? c.answer(r) : Module(r);
        };
        run.For(2900); // rounds at 0, 1000 and 2000 ms, each with one answer time's wait
        ASSERT_EQ(run.samples.size(), 3u);
        for (const LiveSample& s : run.samples) {
            EXPECT_EQ(s.values[1].state, c.ch2);
            EXPECT_EQ(s.values[0].Tenths(), 200);
            EXPECT_EQ(s.values[2].Tenths(), 202) << "the next request is answered as before";
            EXPECT_EQ(s.values[kLiveInputs].word, 5);
        }
    }
}

TEST(LivePollerTest, AModuleThatGoesAwayAndComesBack) {
    PollRun run;
    bool away = false;
    run.link.answer = [&](const ByteArray& r) { return away ? ByteArray{} : Module(r); };
    run.For(1500);
    away = true;
    run.For(2000);
    away = false;
    run.For(2000);
    ASSERT_GE(run.samples.size(), 4u);
    int gaps = 0;
    for (const LiveSample& s : run.samples)
        gaps += s.values[0].state == LiveReading::State::NoAnswer;
    EXPECT_GE(gaps, 1);
    EXPECT_TRUE(run.samples.back().values[0].HasWord()) << "answers are taken again";
    // Rounds without answers take the answer time of six requests, then polling goes on.
    for (std::size_t i = 1; i < run.samples.size(); ++i)
        EXPECT_GT(run.samples[i].elapsedMs, run.samples[i - 1].elapsedMs);
}

TEST(LivePollerTest, IntervalZeroPollsAsFastAsTheFramesAllow) {
    LivePollerSettings fast;
    fast.intervalMs = 0;
    PollRun run(fast);
    run.link.answer = Module;
    run.link.delayMs = 10;
    run.For(1000);
    // Six exchanges of 10 ms and their turnarounds a round: far more than one round a second,
    // and never two requests on the line at once.
    EXPECT_GT(run.samples.size(), 10u);
    EXPECT_LE(run.link.sent.size() - run.samples.size() * 6, 6u) << "only the round under way";
    EXPECT_EQ(run.link.overlaps, 0);
}

} // namespace

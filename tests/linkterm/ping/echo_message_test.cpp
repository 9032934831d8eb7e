#include "linkterm/ping/echo_message.h"
#include "linkterm/ping/ping_texts.h"

#include "tests/linkterm/ping/qt_printers.h"

#include <vector>

#include <gtest/gtest.h>

using namespace linkterm;

namespace {

struct ChecksumCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 2> expected;
};

TEST(IcmpChecksum, KnownValues) {
    const ChecksumCase cases[] = {
        // RFC 1071, 3: the words 0001 f203 f4f5 f6f7 sum to ddf2, whose complement is 220d.
        {"RFC 1071 example", {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, {0x22, 0x0D}},
        // The last odd byte counts as the high byte of a word whose low byte is 0.
        {"odd length", {0x01, 0x02, 0x03}, {0xFB, 0xFD}},
        // ffff + 0001 + ffff = 1ffff: folding once gives 10000, which carries again to 0001.
        {"sum carries twice", {0xFF, 0xFF, 0x00, 0x01, 0xFF, 0xFF}, {0xFF, 0xFE}},
        {"empty message", {}, {0xFF, 0xFF}},
        {"all ones", {0xFF, 0xFF}, {0x00, 0x00}},
    };
    for (const ChecksumCase& c : cases)
        EXPECT_EQ(IcmpChecksum(c.bytes.data(), c.bytes.size()), c.expected) << c.what;
}

TEST(EchoRequest, HoldsItsFieldsLeastSignificantByteFirstAndAValidChecksum) {
    EchoRequest r = BuildEchoRequest(IdentifierOfProcess(0x12345678));
    StampEchoRequest(r, 3, 0xA1B2C3D4);
    EXPECT_EQ(r[0], 8);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[4], 0x78);
    EXPECT_EQ(r[5], 0x56);
    EXPECT_EQ(r[6], 3);
    EXPECT_EQ(r[7], 0);
    EXPECT_EQ((std::array<std::uint8_t, 4>{r[8], r[9], r[10], r[11]}),
              (std::array<std::uint8_t, 4>{0xD4, 0xC3, 0xB2, 0xA1}));
    for (std::size_t i = 12; i < r.size(); ++i)
        ASSERT_EQ(r[i], 0x45) << i;
    // A message with its checksum in place sums to all ones: its checksum is then 0.
    EXPECT_EQ(IcmpChecksum(r.data(), r.size()), (std::array<std::uint8_t, 2>{0, 0}));

    // Stamping again renews the checksum rather than summing the old one in.
    StampEchoRequest(r, 0, 7);
    EXPECT_EQ(IcmpChecksum(r.data(), r.size()), (std::array<std::uint8_t, 2>{0, 0}));
}

// A datagram as the raw socket hands it over: an IPv4 header (with optional option words) in
// front of an ICMP message built from our request.
std::vector<std::uint8_t> withIpHeader(const EchoRequest& icmp, int optionWords = 0) {
    std::vector<std::uint8_t> d(20 + 4 * optionWords, 0);
    d[0] = static_cast<std::uint8_t>(0x40 | (5 + optionWords));
    d[9] = 1; // ICMP
    d.insert(d.end(), icmp.begin(), icmp.end());
    return d;
}

constexpr std::uint32_t kPinged = 0xC0A80107; // 192.168.1.7

TEST(EchoReply, OnlyTheReplyToTheRequestJustSentCounts) {
    const EchoIdentifier ours = IdentifierOfProcess(0x4321);
    EchoRequest request = BuildEchoRequest(ours);
    StampEchoRequest(request, 2, 1000);
    const ExpectedReply expected{ours, 2, 1000, kPinged};

    // The reply with a change made before its checksum is taken, as a peer would send it.
    auto reply = [&](auto change) {
        EchoRequest r = request;
        r[0] = kEchoReplyType;
        change(r);
        r[2] = r[3] = 0;
        const auto checksum = IcmpChecksum(r.data(), r.size());
        r[2] = checksum[0];
        r[3] = checksum[1];
        return r;
    };
    const EchoRequest trueReply = reply([](EchoRequest&) {});
    EchoRequest brokenChecksum = trueReply;
    brokenChecksum[2] ^= 0x01;
    EchoRequest damagedPayload = trueReply;
    damagedPayload[30] ^= 0x04;

    struct Case {
        const char* what;
        EchoRequest icmp;
        bool counts;
    };
    const Case cases[] = {
        {"the reply", trueReply, true},
        {"our own request looped back", request, false},
        {"another program's identifier", reply([](EchoRequest& r) { r[5] ^= 1; }), false},
        {"an earlier pass", reply([](EchoRequest& r) { r[6] = 1; }), false},
        {"an earlier run's same pass", reply([](EchoRequest& r) { r[8] ^= 0x10; }), false},
        {"destination unreachable", reply([](EchoRequest& r) { r[0] = 3; }), false},
        {"a code other than 0", reply([](EchoRequest& r) { r[1] = 1; }), false},
        {"a wrong checksum", brokenChecksum, false},
        {"a damaged payload", damagedPayload, false},
    };
    for (const Case& c : cases) {
        const auto raw = withIpHeader(c.icmp);
        EXPECT_EQ(IsReplyTo(raw.data(), raw.size(), DatagramForm::WithIpHeader, expected, kPinged),
                  c.counts)
            << c.what << " (raw)";
        EXPECT_EQ(
            IsReplyTo(c.icmp.data(), c.icmp.size(), DatagramForm::IcmpOnly, expected, kPinged),
            c.counts)
            << c.what << " (datagram)";
    }

    const auto withOptions = withIpHeader(trueReply, 2);
    EXPECT_TRUE(IsReplyTo(withOptions.data(), withOptions.size(), DatagramForm::WithIpHeader,
                          expected, kPinged))
        << "a header with options is skipped by its own length";
    // Too short to hold the fields, or not IPv4 at all.
    const auto raw = withIpHeader(trueReply);
    EXPECT_FALSE(IsReplyTo(raw.data(), 31, DatagramForm::WithIpHeader, expected, kPinged));
    EXPECT_FALSE(IsReplyTo(trueReply.data(), 11, DatagramForm::IcmpOnly, expected, kPinged));
    auto notIpv4 = raw;
    notIpv4[0] = 0x65;
    EXPECT_FALSE(
        IsReplyTo(notIpv4.data(), notIpv4.size(), DatagramForm::WithIpHeader, expected, kPinged));
    // The right message from another address is forged (or meant for someone else).
    EXPECT_FALSE(
        IsReplyTo(raw.data(), raw.size(), DatagramForm::WithIpHeader, expected, kPinged + 1));
    EXPECT_FALSE(IsReplyTo(trueReply.data(), trueReply.size(), DatagramForm::IcmpOnly, expected,
                           0x0A000001));
    // A bare message read as if it had a header (or the reverse) is no reply.
    EXPECT_FALSE(IsReplyTo(trueReply.data(), trueReply.size(), DatagramForm::WithIpHeader, expected,
                           kPinged));
}

TEST(PingTexts, LinesAsTheSystemsPingPrintsThem) {
    const std::uint32_t host = 0xC0A80A01; // 192.168.10.1
    EXPECT_EQ(PingStartLine(host),
              QStringLiteral("正在 ping 192.168.10.1 具有 64 字节的数据：\r\n"));
    EXPECT_EQ(PingReplyLine(host, 0),
              QStringLiteral("来自 192.168.10.1 的回复：字节=64  时间<1 ms\r\n"));
    EXPECT_EQ(PingReplyLine(host, 1),
              QStringLiteral("来自 192.168.10.1 的回复：字节=64  时间=1 ms\r\n"));
    EXPECT_EQ(PingReplyLine(host, 1234),
              QStringLiteral("来自 192.168.10.1 的回复：字节=64  时间=1234 ms\r\n"));
    EXPECT_EQ(PingStatisticsLines(host, 4, 3),
              QStringLiteral("\r\n192.168.10.1 的 统计信息：\r\n\t数据包：已发送 = 4，已接收 = 3，"
                             "丢包 = 1\r\n\r\n\r\n"));
    EXPECT_EQ(PingSendFailedLine(), QStringLiteral("发送失败。\r\n"));
    EXPECT_EQ(PingTimedOutLine(), QStringLiteral("请求超时，接收失败。\r\n"));
    EXPECT_EQ(DottedAddress(0), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(DottedAddress(0xFFFFFFFF), QStringLiteral("255.255.255.255"));
}

} // namespace

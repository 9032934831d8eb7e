// What a channel adds to each send: the check over the data and the line break after the text,
// and how they travel with the data's last piece.

#include "linkterm/datapath/send_framing.h"
#include "linkterm/datapath/sender.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <vector>

namespace linkterm {
namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

TEST(ChecksumBytes, AppendsTheChosenCheck) {
    const struct {
        SendChecksum checksum;
        const char* data;
        const char* check;
    } cases[] = {
        {SendChecksum::None, "010300280001", ""},
        // The module's read of register 0x28; the CRC goes low byte first.
        {SendChecksum::ModbusCrc16, "010300280001", "0402"},
        {SendChecksum::ModbusCrc16, "010300290001", "55c2"},
        {SendChecksum::ModbusCrc16, "313233343536373839", "374b"}, // "123456789"
        {SendChecksum::Sum8, "010203", "06"},
        {SendChecksum::Sum8, "ff0203", "04"}, // modulo 256
        {SendChecksum::Xor8, "010203", "00"},
        {SendChecksum::Xor8, "f00f01", "fe"},
        // An empty send has nothing to check and sends nothing.
        {SendChecksum::ModbusCrc16, "", ""},
        {SendChecksum::Sum8, "", ""},
        {SendChecksum::Xor8, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChecksumBytes(c.checksum, hex(c.data)).toHex(), QByteArray(c.check))
            << checksumName(c.checksum).toStdString() << " of " << c.data;
}

TEST(SendTail, IsTheCheckThenTheLineBreakAfterTheText) {
    const struct {
        SendChecksum checksum;
        NewLinePlacement newLine;
        bool newLineBox;
        const char* data;
        QByteArray tail;
    } cases[] = {
        {SendChecksum::None, NewLinePlacement::CrLfBefore, true, "41", ""}, // goes before
        {SendChecksum::None, NewLinePlacement::CrLfAfter, true, "41", "\r\n"},
        {SendChecksum::None, NewLinePlacement::LfAfter, true, "41", "\n"},
        {SendChecksum::None, NewLinePlacement::CrAfter, true, "41", "\r"},
        {SendChecksum::None, NewLinePlacement::CrAfter, false, "41", ""}, // box not ticked
        {SendChecksum::ModbusCrc16, NewLinePlacement::LfAfter, true, "010300280001", "\x04\x02\n"},
        {SendChecksum::ModbusCrc16, NewLinePlacement::CrLfBefore, true, "010300280001", "\x04\x02"},
        {SendChecksum::Sum8, NewLinePlacement::CrLfAfter, true, "", ""}, // empty: nothing
    };
    for (const auto& c : cases) {
        const SendFraming framing{c.checksum, c.newLine};
        EXPECT_EQ(SendTail(framing, hex(c.data), c.newLineBox), c.tail)
            << checksumName(c.checksum).toStdString() << " "
            << newLineName(c.newLine).toStdString();
    }
}

TEST(SendFramingNames, RoundTripAndRejectUnknownNames) {
    for (const auto c :
         {SendChecksum::None, SendChecksum::ModbusCrc16, SendChecksum::Sum8, SendChecksum::Xor8})
        EXPECT_EQ(checksumFromName(checksumName(c)), c);
    for (const auto n : {NewLinePlacement::CrLfBefore, NewLinePlacement::CrLfAfter,
                         NewLinePlacement::LfAfter, NewLinePlacement::CrAfter})
        EXPECT_EQ(newLineFromName(newLineName(n)), n);
    EXPECT_FALSE(checksumFromName(QStringLiteral("CRC32")));
    EXPECT_FALSE(newLineFromName(QString()));
}

struct Pieces {
    std::vector<QByteArray> writes;
    std::vector<std::uint32_t> counted;
    int takeAtMost = 1 << 30;
    WriteCall write() {
        return [this](const char* d, int n) {
            const int taken = std::min(n, takeAtMost);
            writes.emplace_back(d, taken);
            return taken;
        };
    }
    SendPlan plan(int chunk) {
        return SendPlan{chunk, [this](std::uint32_t c) { counted.push_back(c); }, [](unsigned) {}};
    }
    std::vector<qsizetype> sizes() const {
        std::vector<qsizetype> out;
        for (const auto& w : writes)
            out.push_back(w.size());
        return out;
    }
};

// On a datagram socket each piece is a datagram: the tail must not become one of its own.
TEST(SendInPieces, TheTailTravelsWithTheLastPieceOfTheData) {
    const struct {
        int dataSize;
        QByteArray tail;
        bool newLineBefore;
        std::vector<qsizetype> pieces;
    } cases[] = {
        {300, "\r\n", false, {128, 128, 46}},
        {128, "\r\n", false, {130}},                // a full piece takes the tail too
        {129, "\x04\x02\n", false, {128, 4}},       // CRC and LF after one more byte
        {300, "\x04\x02", true, {2, 128, 128, 46}}, // CR LF before, CRC after
        {0, "\r\n", false, {}},
    };
    for (const auto& c : cases) {
        Pieces p;
        SendRun run;
        const QByteArray data(c.dataSize, 'x');
        const qsizetype sent =
            SendInPieces(data, c.newLineBefore, p.write(), p.plan(128), run, c.tail);
        EXPECT_EQ(p.sizes(), c.pieces) << c.dataSize;
        QByteArray joined;
        for (const auto& w : p.writes)
            joined.append(w);
        const QByteArray expected =
            c.dataSize ? (c.newLineBefore ? "\r\n" : "") + data + c.tail : QByteArray();
        EXPECT_EQ(joined, expected) << c.dataSize;
        EXPECT_EQ(sent, c.dataSize ? data.size() + c.tail.size() : 0);
    }
}

// A device that takes the last piece in part gets the rest of the data and the tail after it,
// and the counter counts the tail.
TEST(SendInPieces, APartialLastPieceGoesOnWithTheTail) {
    Pieces p;
    p.takeAtMost = 3;
    SendRun run;
    EXPECT_EQ(SendInPieces("abcd", false, p.write(), p.plan(512), run, "\x01\x02"), 6);
    EXPECT_EQ(p.writes, (std::vector<QByteArray>{"abc", "d\x01\x02"}));
    EXPECT_EQ(p.counted, (std::vector<std::uint32_t>{3, 3}));
}

} // namespace
} // namespace linkterm

// The capture slot on its own: what a chunk turns into in the file, and a write that fails.

#include "linkterm/datapath/capture_file.h"

#include "linkterm/datapath/hex_text.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace linkterm {
namespace {

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

struct CaptureSlotTest : testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath("capture.txt");
    platform::ManualClock clock;
    CaptureSlot slot{clock};
    int failures = 0;

    void start(bool hex) {
        platform::DataFile file = platform::DataFile::createAnew(path);
        ASSERT_TRUE(file.isOpen());
        slot.start(std::move(file), hex, [this] { ++failures; });
    }
};

TEST_F(CaptureSlotTest, TextModeWritesTheBytesAsTheyAre) {
    EXPECT_FALSE(CaptureReceived("x", 1, slot)); // empty: the display takes it
    start(false);
    EXPECT_TRUE(CaptureReceived("\x00\r\n\xFF", 4, slot));
    slot.empty();
    EXPECT_EQ(contentOf(path), QByteArray("\x00\r\n\xFF", 4));
    EXPECT_FALSE(CaptureReceived("y", 1, slot));
}

TEST_F(CaptureSlotTest, HexadecimalModeWritesPairsAndContinuesAcrossChunks) {
    start(true);
    QByteArray data;
    for (int i = 0; i < 2000; ++i)
        data.append(static_cast<char>(i * 7));
    ASSERT_TRUE(CaptureReceived(data.constData(), 2000, slot));
    ASSERT_TRUE(CaptureReceived("\x01\x00", 2, slot));
    slot.empty();
    QByteArray expected;
    AppendHexPairs(expected, data.constData(), data.size());
    expected.append("01 00 ");
    const QByteArray written = contentOf(path);
    EXPECT_EQ(written.size(), 6006);
    EXPECT_EQ(written, expected);
}

TEST_F(CaptureSlotTest, AFileThatCouldNotBeCreatedDropsTheChunks) {
    slot.holdFailed();
    EXPECT_TRUE(CaptureReceived("lost", 4, slot));
    EXPECT_FALSE(slot.isEmpty());
    slot.empty();
    EXPECT_FALSE(CaptureReceived("shown", 5, slot));
}

// The disk is full: the chunk is not taken, the slot lets the file go and says so once.
TEST_F(CaptureSlotTest, AFailedWriteEndsTheCaptureOnce) {
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this machine";
    platform::DataFile full = platform::DataFile::createAnew("/dev/full");
    ASSERT_TRUE(full.isOpen());
    for (bool hex : {false, true}) {
        failures = 0;
        slot.start(platform::DataFile::createAnew("/dev/full"), hex, [this] { ++failures; });
        EXPECT_FALSE(CaptureReceived("abc", 3, slot));
        EXPECT_TRUE(slot.isEmpty());
        EXPECT_FALSE(CaptureReceived("abc", 3, slot));
        EXPECT_EQ(failures, 1);
    }
}

// A removed file takes writes that nobody can ever read: the capture ends as for a full disk
// once the slot next looks at the file's name, and what was written before is not touched.
TEST_F(CaptureSlotTest, ARemovedFileEndsTheCapture) {
    start(false);
    ASSERT_TRUE(CaptureReceived("kept", 4, slot));
    const QString moved = dir.filePath("moved.txt");
    ASSERT_TRUE(QFile::rename(path, moved));
    clock.advance(CaptureSlot::kNameCheckMs);
    ASSERT_TRUE(CaptureReceived("+more", 5, slot)); // renamed, still a file
    ASSERT_TRUE(QFile::copy(moved, path));
    ASSERT_TRUE(QFile::remove(moved));
    ASSERT_TRUE(CaptureReceived("+lost", 5, slot)); // not looked at yet
    clock.advance(CaptureSlot::kNameCheckMs);
    EXPECT_FALSE(CaptureReceived("gone", 4, slot));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(contentOf(path), "kept+more");
}

// A capture into a FIFO that nobody reads: the receive thread's write blocks. Unticking must not
// wait for it; the write goes on into the old file once the reader drains it, and the file
// closes when the write ends (the reader then sees the end of the stream).
TEST_F(CaptureSlotTest, EmptyingDoesNotWaitForABlockedWrite) {
    const QString fifo = dir.filePath("fifo");
    if (QProcess::execute("mkfifo", {fifo}) != 0)
        GTEST_SKIP() << "mkfifo is not available";
    slot.start(platform::DataFile::createAnew(fifo), false, [this] { ++failures; });
    QFile reader(fifo);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered));

    const QByteArray chunk(1 << 20, 'x'); // far more than a pipe holds
    std::thread receiveThread(
        [&] { EXPECT_TRUE(CaptureReceived(chunk.constData(), chunk.size(), slot)); });
    QByteArray got = reader.read(1); // the write is under way, and stays blocked
    ASSERT_EQ(got.size(), 1);

    auto unticked = std::async(std::launch::async, [this] { slot.empty(); });
    const bool returned = unticked.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "unticking waited for the blocked write";

    while (true) { // drain the FIFO; the end of the stream comes once the slot's file has closed
        const QByteArray part = reader.read(1 << 16);
        if (part.isEmpty())
            break;
        got += part;
    }
    receiveThread.join();
    if (!returned)
        unticked.wait();
    EXPECT_TRUE(slot.isEmpty());
    EXPECT_FALSE(CaptureReceived("shown", 5, slot));
    EXPECT_EQ(got, chunk);
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace linkterm

// Sending a file in pieces, over a recording destination.

#include "linkterm/datapath/send_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace linkterm {
namespace {

struct SendFileTest : testing::Test {
    QTemporaryDir dir;
    SendRun run;
    std::vector<int> writes; // bytes offered per write
    QByteArray received;
    std::uint64_t counted = 0;
    int takeAtMost = 1 << 30;
    int zeroWritesLeft = 0;

    platform::DataFile fileWith(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(writes.size()));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        return platform::DataFile::openForReading(path);
    }
    WriteCall write() {
        return [this](const char* d, int n) {
            writes.push_back(n);
            if (zeroWritesLeft > 0) {
                --zeroWritesLeft;
                return 0;
            }
            const int taken = std::min(n, takeAtMost);
            received.append(d, taken);
            return taken;
        };
    }
    SendPlan plan(int chunk) {
        return SendPlan{chunk, [this](std::uint32_t n) { counted += n; }, [](unsigned) {}};
    }
};

QByteArray pattern(int size) {
    QByteArray b;
    for (int i = 0; i < size; ++i)
        b.append(static_cast<char>(i * 31 + i / 256));
    return b;
}

TEST_F(SendFileTest, AThousandBytesGoOutInPiecesOfTheChannelsSize) {
    struct Case {
        int chunk;
        std::vector<int> pieces;
    };
    const Case cases[] = {
        {512, {512, 488}},
        {128, {128, 128, 128, 128, 128, 128, 128, 104}},
    };
    const QByteArray content = pattern(1000);
    for (const Case& c : cases) {
        writes.clear();
        received.clear();
        counted = 0;
        platform::DataFile file = fileWith(content);
        EXPECT_EQ(SendFileInPieces(file, write(), plan(c.chunk), run), 1000);
        EXPECT_EQ(writes, c.pieces) << c.chunk;
        EXPECT_EQ(received, content);
        EXPECT_EQ(counted, 1000u);
        // The file stays open: the next send starts again at its beginning.
        received.clear();
        EXPECT_EQ(SendFileInPieces(file, write(), plan(c.chunk), run), 1000);
        EXPECT_EQ(received, content);
    }
}

// A destination that takes part of a piece, or nothing for a while, still gets every byte in
// order: the rest of a piece goes out before the next piece is read.
TEST_F(SendFileTest, APieceTakenInPartIsCompletedBeforeTheNext) {
    const QByteArray content = pattern(300);
    platform::DataFile file = fileWith(content);
    takeAtMost = 100;
    zeroWritesLeft = 2;
    EXPECT_EQ(SendFileInPieces(file, write(), plan(128), run), 300);
    EXPECT_EQ(received, content);
    EXPECT_EQ(counted, 300u);
    EXPECT_EQ(writes, (std::vector<int>{128, 128, 128, 28, 128, 28, 44}));
}

TEST_F(SendFileTest, AnEmptyFileAStopAndALostDestinationEndTheSend) {
    platform::DataFile empty = fileWith({});
    EXPECT_EQ(SendFileInPieces(empty, write(), plan(128), run), 0);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(counted, 0u);

    platform::DataFile file = fileWith(pattern(1000));
    const WriteCall gone = [](const char*, int) { return -1; };
    EXPECT_EQ(SendFileInPieces(file, gone, plan(128), run), 0);

    const WriteCall stopsAfterOne = [this](const char*, int n) {
        run.stop();
        return n;
    };
    EXPECT_EQ(SendFileInPieces(file, stopsAfterOne, plan(128), run), 128);

    platform::DataFile closed;
    EXPECT_EQ(SendFileInPieces(closed, write(), plan(128), SendRun{}), 0);
}

// 2 GiB and 5 bytes: the low 32 bits of the size read as a negative number, which must not
// stop the send.
TEST_F(SendFileTest, AFileOfTwoGibibytesAndMoreIsSentWhole) {
    const QString path = dir.filePath("big.bin");
    const qint64 size = (qint64{1} << 31) + 5;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (!f.resize(size))
            GTEST_SKIP() << "the file system takes no sparse file of 2 GiB";
    }
    platform::DataFile file = platform::DataFile::openForReading(path);
    qint64 total = 0;
    const WriteCall count = [&](const char*, int n) {
        total += n;
        return n;
    };
    EXPECT_EQ(SendFileInPieces(file, count, plan(1 << 20), run), size);
    EXPECT_EQ(total, size);
}

} // namespace
} // namespace linkterm

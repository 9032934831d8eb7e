// The receive display in text mode with Chinese text: the same lines as UTF-8 bytes shown in
// UTF-8 against their GB18030 bytes shown in GB18030, in the same run. 4 MB arrive in the
// serial thread's 512-byte chunks into a receive area at its usual limit (so it trims as it
// fills), and the view is painted after every chunk, as a user would see it. Each encoding runs
// once to warm up (GB18030's rows are filled on first use) and is then measured.

#include "linkterm/areas/byte_area.h"
#include "linkterm/datapath/receive_display.h"
#include "linkterm/datapath/text_encoding.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kChunk = 512;
constexpr qsizetype kBytes = 4 * 1024 * 1024;

// A device's lines: readings with Chinese names and units, a few rarer characters among them.
QString lines() {
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("通道%1 温度=%2.%3℃ 状态：正常 设备编号 %4 你好，世界！\r\n")
                    .arg(i % 4 + 1)
                    .arg(20 + i % 17)
                    .arg(i % 10)
                    .arg(1000 + i);
    return text;
}

struct Result {
    qint64 totalNs = 0;
    qint64 longestNs = 0;
    qsizetype bytes = 0;
};

Result run(linkterm::TextEncoding encoding, const QByteArray& pattern, bool paint) {
    linkterm::ByteArea area;
    area.setEncoding(encoding);
    area.resize(900, 400);
    area.show();
    QApplication::processEvents();
    linkterm::ZeroMarkList marks;
    Result r;
    for (qsizetype done = 0; done < kBytes; done += kChunk) {
        const qsizetype at = done % pattern.size();
        QByteArray chunk = pattern.mid(at, kChunk);
        if (chunk.size() < kChunk)
            chunk.append(pattern.left(kChunk - chunk.size()));
        QElapsedTimer t;
        t.start();
        linkterm::ShowReceivedIn(area, marks, false, chunk.constData(), chunk.size());
        if (paint)
            area.repaint();
        const qint64 ns = t.nsecsElapsed();
        r.totalNs += ns;
        r.longestNs = std::max(r.longestNs, ns);
        r.bytes += chunk.size();
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QString text = lines();
    const QByteArray utf8 = linkterm::encodeText(text, linkterm::TextEncoding::Utf8);
    const QByteArray gb18030 = linkterm::encodeText(text, linkterm::TextEncoding::Gb18030);

    const auto ms = [](qint64 ns) { return static_cast<double>(ns) / 1e6; };
    // The same characters take fewer bytes in GB18030: the ratio is per character received.
    const double characters = static_cast<double>(text.size());
    for (const bool paint : {true, false}) {
        run(linkterm::TextEncoding::Utf8, utf8, paint);
        run(linkterm::TextEncoding::Gb18030, gb18030, paint);
        const Result u = run(linkterm::TextEncoding::Utf8, utf8, paint);
        const Result g = run(linkterm::TextEncoding::Gb18030, gb18030, paint);
        const double uPerChar =
            static_cast<double>(u.totalNs) / (u.bytes * characters / utf8.size());
        const double gPerChar =
            static_cast<double>(g.totalNs) / (g.bytes * characters / gb18030.size());
        std::printf("%s\n", paint ? "painted after every chunk:" : "without painting:");
        std::printf("  UTF-8:   %zd bytes in %.1f ms (%.1f ns per character), longest chunk "
                    "%.3f ms\n",
                    static_cast<ssize_t>(u.bytes), ms(u.totalNs), uPerChar, ms(u.longestNs));
        std::printf("  GB18030: %zd bytes in %.1f ms (%.1f ns per character), longest chunk "
                    "%.3f ms\n",
                    static_cast<ssize_t>(g.bytes), ms(g.totalNs), gPerChar, ms(g.longestNs));
        std::printf("  ratio (GB18030 / UTF-8): %.2f per character, %.2f per byte\n",
                    gPerChar / uPerChar,
                    static_cast<double>(g.totalNs) / static_cast<double>(u.totalNs));
    }
    return 0;
}

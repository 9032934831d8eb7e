// The send area at its limits: ticking and unticking "16进制" on 1 MB (3 MB of hexadecimal
// text) against the receive area converting the same bytes, and a digit typed through the
// hexadecimal editor at the end and at the start of that text against the same digit in an
// empty area. Times come from one run and are reported as ratios to their baselines.

#include "linkterm/areas/byte_area.h"
#include "linkterm/areas/hex_editor.h"
#include "linkterm/areas/send_byte_area.h"
#include "linkterm/datapath/hex_text.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace linkterm;

constexpr qsizetype kBytes = 1024 * 1024;

QByteArray sample() {
    QByteArray b(kBytes, '\0');
    for (qsizetype i = 0; i < kBytes; ++i)
        b[i] = static_cast<char>(i * 31);
    return b;
}

template <class F> double millis(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Both directions of the conversion on an area that holds the sample.
template <class Area> double convertBothWays(Area& area) {
    ZeroMarkList marks;
    area.setTextLimit(kHexTextLimit);
    area.append(sample());
    return millis([&] {
        ConvertArea(area, marks, AreaDirection::ToHex);
        ConvertArea(area, marks, AreaDirection::ToText);
    });
}

// The median time of a digit typed through the editor at pos (and painted).
double typeDigit(SendByteArea& area, qsizetype pos) {
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
        area.setCaret(pos);
        times.push_back(millis([&] {
            TypeHexCharacter(area, QLatin1Char('7'));
            area.repaint();
        }));
    }
    std::nth_element(times.begin(), times.begin() + 7, times.end());
    return times[7];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ByteArea receive;
    receive.resize(900, 300);
    receive.show();
    SendByteArea send(nullptr);
    send.resize(900, 300);
    send.show();
    QApplication::processEvents();
    const double receiveMs = convertBothWays(receive);
    const double sendMs = convertBothWays(send);
    std::printf("1 MB to hexadecimal and back: send area %.0f ms, receive area %.0f ms (%.2fx)\n",
                sendMs, receiveMs, sendMs / receiveMs);

    SendByteArea empty(nullptr);
    empty.resize(900, 300);
    empty.show();
    QApplication::processEvents();
    typeDigit(empty, 0); // warms the font caches
    empty.setPlainText(QString());
    const double base = typeDigit(empty, 0);
    ZeroMarkList marks;
    ConvertArea(send, marks, AreaDirection::ToHex);
    const double atEnd = typeDigit(send, send.length());
    const double atStart = typeDigit(send, 0);
    std::printf("a digit typed and painted, median of 15: empty area %.3f ms; in 3 MB of "
                "hexadecimal text at the end %.3f ms (%.1fx), at the start %.3f ms (%.1fx)\n",
                base, atEnd, atEnd / base, atStart, atStart / base);
    return 0;
}

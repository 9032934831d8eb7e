/*
 * Supplies the entries of the serial setting lists and turns a selection into a line setting.
 * Entry order matters, because the selections other than the baud rate are mapped by index.
 */
#include "linkterm/serial/serial_settings.h"

namespace linkterm {

QStringList BaudRateEntries() {
    return {"300",   "600",   "1200",  "2400",  "4800",   "9600",   "19200",
            "38400", "43000", "56000", "57600", "115200", "128000", "256000"};
}

QStringList DataBitsEntries() {
    return {"5 bit", "6 bit", "7 bit", "8 bit"};
}

QStringList ParityEntries() {
    return {"NONE", "ODD", "EVEN", "MARK", "SPACE"};
}

QStringList StopBitsEntries() {
    return {"1 bit", "1.5 bit", "2 bit"};
}

std::optional<SerialLineChoice> LineChoiceOf(const QString& baudText, int dataBitsIndex,
                                             int parityIndex, int stopBitsIndex) {
    bool ok = false;
    const int baud = baudText.trimmed().toInt(&ok);
    // The rate need not be a list entry: "12345" is accepted, while "0" or "abc" gives nullopt.
    if (!ok || baud <= 0 || dataBitsIndex < 0 || dataBitsIndex > 3 || parityIndex < 0 ||
        parityIndex > 4 || stopBitsIndex < 0 || stopBitsIndex > 2)
        return std::nullopt;
    SerialLineChoice c;
    c.baudRate = baud;
    c.dataBits = 5 + dataBitsIndex;
    // The casts rely on the enums keeping the lists' order: index 4 is "SPACE" and
    // SerialParity::Space.
    c.parity = static_cast<SerialParity>(parityIndex);
    c.stopBits = static_cast<SerialStopBits>(stopBitsIndex);
    return c;
}

int ComNumberOf(const QString& portName) {
    if (!portName.startsWith(QLatin1String("COM")))
        return 0;
    bool ok = false;
    // "COM12" leaves "12"; "COM", "COM0" and "COM3x" all give 0.
    const int n = portName.mid(3).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

} // namespace linkterm

#pragma once
// The serial side's setting lists and how a selection becomes a line setting.

#include <QString>
#include <QStringList>

#include <optional>

namespace linkterm {

QStringList BaudRateEntries(); // 1015: "300" ... "256000", 14 entries
QStringList DataBitsEntries(); // 1014: "5 bit" ... "8 bit"
QStringList ParityEntries();   // 1016: "NONE", "ODD", "EVEN", "MARK", "SPACE"
QStringList StopBitsEntries(); // 1005: "1 bit", "1.5 bit", "2 bit"

inline constexpr int kDefaultBaudIndex = 11; // "115200"
inline constexpr int kDefaultDataBitsIndex = 3;
inline constexpr int kDefaultParityIndex = 0;
inline constexpr int kDefaultStopBitsIndex = 0;

enum class SerialParity { None, Odd, Even, Mark, Space };
enum class SerialStopBits { One, OneAndHalf, Two };

struct SerialLineChoice {
    int baudRate = 115200;
    int dataBits = 8;
    SerialParity parity = SerialParity::None;
    SerialStopBits stopBits = SerialStopBits::One;
};

// The line setting of the lists' selections: the rate written in the entry, 5 + the data bits
// index, the parity and stop bits by index. nullopt for a selection outside the lists.
std::optional<SerialLineChoice> LineChoiceOf(const QString& baudText, int dataBitsIndex,
                                             int parityIndex, int stopBitsIndex);

// The COM number of a port name ("COM12" gives 12), or 0.
int ComNumberOf(const QString& portName);

} // namespace linkterm

#pragma once
// The module's values by the names the command line uses (ch1.temp, ch1.k, station, ...): which
// window command reads or writes each, how a register word is shown, and which text a write
// accepts. Requests are built by the window's own commands (thermocfg::RunCommand), so the
// command line sends exactly the frames the window sends. Unlike the window, a write never
// wraps: a value that the register cannot hold as it reads back is refused.

#include "thermocfg/link/hex_codec.h"
#include "thermocfg/module/guard_values.h"
#include "tools/tq4802ctl/ctl_text.h"

#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tq4802ctl {

enum class Quantity {
    Temperature, // chN.temp, signed tenths, -2048 = error mark
    Resistance,  // chN.resistance
    SensorType,  // chN.type
    KValue,      // chN.k
    BValue,      // chN.b
    ZeroOffset,  // chN.offset, signed tenths
    Enable,      // chN.enable
    ModuleTemperature,
    Id,
    Inputs,
    Station,
    Baud,
    Parity,
    StopBits,
};

struct ValueRef {
    Quantity quantity;
    int channel = -1; // 0..3 for the channel values, -1 for the module's

    QString Name() const; // "ch1.temp", "module.temp", "station", ...
    bool operator==(const ValueRef&) const = default;
};

// The value a name stands for; nullopt for a name that is not one of them.
std::optional<ValueRef> ParseValueName(const QString& name);
// Every value the window can read, per channel first, then the module's.
std::vector<ValueRef> AllReadableValues();
// The values of the module's configuration, in the order they are written: the channels'
// settings, then the communication parameters (which take effect at the next restart).
std::vector<ValueRef> ConfigurationValues();
bool IsWritable(Quantity quantity);

// The request text that reads the value from a station.
std::string ReadRequest(ValueRef value, int station);
// The request text that writes a register word to a station; the word is one that
// ParseWriteValue accepted.
std::string WriteRequest(ValueRef value, std::uint16_t word, int station);
// The restart and reset requests, with the guard values in force.
std::string RestartRequest(int station, const thermocfg::GuardValues& guards);
std::string ResetRequest(int station, const thermocfg::GuardValues& guards);

// A value as typed after NAME=, to the register word; a refusal says why in both languages.
using ParsedWrite = std::variant<std::uint16_t, Bilingual>;
ParsedWrite ParseWriteValue(ValueRef value, const QString& text);

// How a register word is shown: the text as the window shows it (tenths with a point, sensor
// type names, list items; the error mark named as such), a unit, and the JSON value (null for an
// error mark or an unknown code).
struct ShownValue {
    QString text;
    QString unit;
    QJsonValue json;
    bool errorMark = false;
};
ShownValue Show(ValueRef value, std::uint16_t word, Language language);
// The same value as JSON: {"value": ..., "text": ..., "raw": word} (and "error" for an error mark).
QJsonValue ShowJson(ValueRef value, std::uint16_t word);
// A JSON value of a configuration document as the text that ParseWriteValue reads.
std::optional<QString> WriteTextOfJson(const QJsonValue& json);

} // namespace tq4802ctl

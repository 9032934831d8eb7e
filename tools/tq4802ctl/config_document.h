#pragma once
// The module's configuration as a JSON document, the file of dump and load:
//
//   {
//     "format": "tq4802-config",
//     "version": 1,
//     "station": 1, "baud": 9600, "parity": "none", "stopbits": 1,
//     "channels": [
//       {"channel": 1, "type": "PT100", "enable": true, "k": 1000, "b": 3950, "offset": -0.5},
//       ...
//     ]
//   }
//
// dump writes every key. load takes any subset: a key that is left out is neither written nor
// checked, so a template without "station" configures many modules alike. Values are those of
// the plain-text output: type names as the window lists them, enable as true or false, the
// module's baud rate in bit/s, parity "none", "odd" or "even", stop bits 1, 1.5 or 2, the zero
// offset in degrees with at most one digit after the point. A code without a name (a baud
// code listed as not supported, an unknown type) is written as it is: {"code": 0}.

#include "tools/tq4802ctl/ctl_text.h"
#include "tools/tq4802ctl/module_values.h"

#include <QByteArray>

#include <cstdint>
#include <variant>
#include <vector>

namespace tq4802ctl {

inline const QString kConfigFormat = QStringLiteral("tq4802-config");
inline constexpr int kConfigVersion = 1;

struct ConfigEntry {
    ValueRef value;
    std::uint16_t word;
    bool operator==(const ConfigEntry&) const = default;
};

// The document of a configuration read from a module (every ConfigurationValues() entry).
QByteArray ConfigDocument(const std::vector<ConfigEntry>& entries);

// The entries a document asks for, in the order they are written (ConfigurationValues order).
// A document that is not JSON, names another format or version, has unknown keys or a value
// that is not of the key's kind is a usage error; a value that the register cannot hold is a
// refusal. Either way the message says where.
struct ConfigError {
    int exitCode; // kExitUsage or kExitRefused
    Bilingual message;
};
std::variant<std::vector<ConfigEntry>, ConfigError> ParseConfigDocument(const QByteArray& bytes);

} // namespace tq4802ctl

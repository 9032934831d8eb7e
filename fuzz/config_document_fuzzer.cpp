// The configuration document that tq4802ctl loads, on arbitrary input: no crash, no sanitizer
// report, and whatever is accepted writes out as a document that reads back as the same entries.

#include "fuzz/require.h"
#include "tools/tq4802ctl/config_document.h"

#include <cstddef>
#include <cstdint>

using fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = tq4802ctl::ParseConfigDocument(bytes);
    if (const auto* entries = std::get_if<std::vector<tq4802ctl::ConfigEntry>>(&parsed)) {
        const auto again = tq4802ctl::ParseConfigDocument(tq4802ctl::ConfigDocument(*entries));
        Require(std::holds_alternative<std::vector<tq4802ctl::ConfigEntry>>(again));
        Require(std::get<std::vector<tq4802ctl::ConfigEntry>>(again) == *entries);
    } else {
        const auto& error = std::get<tq4802ctl::ConfigError>(parsed);
        Require(error.exitCode == tq4802ctl::kExitUsage ||
                error.exitCode == tq4802ctl::kExitRefused);
        Require(!error.message.en.isEmpty() && !error.message.zh.isEmpty());
    }
    return 0;
}

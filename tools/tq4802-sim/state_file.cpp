/*
 * Carries the module settings between ModuleConfig and a small file, with toText and fromText
 * doing the conversion and the platform helpers the file access.
 */
#include "tools/tq4802-sim/state_file.h"

#include "platform/small_file.h"

namespace tq4802sim {

std::optional<ModuleConfig> loadState(const std::string& path, const ModuleConfig& base,
                                      std::string* why) {
    const platform::SmallFileRead read = platform::readSmallFile(QString::fromStdString(path));
    // Tested before ok(), so a first run without a state file starts from base instead of failing.
    if (read.status == platform::SmallFileRead::Status::Missing)
        return base;
    if (!read.ok()) {
        // Callers may pass no why; the result alone then tells of the failure.
        if (why)
            *why = platform::describeSmallFileRead(read).toStdString();
        return std::nullopt;
    }
    return fromText(read.bytes.toStdString(), base);
}

bool saveState(const std::string& path, const ModuleConfig& config, std::string* why) {
    const std::string text = toText(config);
    const int error = platform::replaceSmallFile(
        QString::fromStdString(path), QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    if (error != 0 && why)
        *why = platform::systemErrorText(error).toStdString();
    return error == 0;
}

} // namespace tq4802sim

// The saved commands' file on arbitrary bytes: no crash, no sanitizer report, and what it reads
// writes out as a file that reads back to the same commands.

#include "fuzz/require.h"
#include "linkterm/datapath/saved_commands.h"

#include <cstddef>
#include <cstdint>

using fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    int skipped = 0;
    const std::vector<linkterm::SavedCommand> commands = linkterm::ImportCommands(file, &skipped);
    Require(skipped >= 0);
    int again = -1;
    Require(linkterm::ImportCommands(linkterm::ExportCommands(commands), &again) == commands);
    Require(again == 0);
    for (const linkterm::SavedCommand& c : commands)
        (void)linkterm::CommandBytes(c);
    return 0;
}

// The saved commands' bytes, their plain file and their settings.

#include "linkterm/datapath/saved_commands.h"

#include <gtest/gtest.h>

#include <map>

namespace linkterm {
namespace {

TEST(CommandBytes, AreTheTextOrItsHexadecimalBytesWithTheCheck) {
    // The check is computed over the bytes as they go out: a line break in a text becomes CR LF
    // first, so the Xor8 case covers five bytes. In hexadecimal a line break only separates. The
    // Sum8 case adds up to 0x249, of which 0x49 is kept. A command without bytes gives nullopt,
    // never a check on its own.
    const struct {
        SavedCommand command;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {{"read", "01 03 00 28 00 01", true, SendChecksum::ModbusCrc16},
         QByteArray::fromHex("0103002800010402")},
        {{"lines", "01 03\n00 28", true, SendChecksum::None}, QByteArray::fromHex("01030028")},
        {{"at", "AT\nX", false, SendChecksum::Xor8},
         QByteArray("AT\r\nX") + char('A' ^ 'T' ^ '\r' ^ '\n' ^ 'X')},
        {{"cn", "中", false, SendChecksum::Sum8},
         QByteArray("\xe4\xb8\xad") + char(0xe4 + 0xb8 + 0xad)},
        {{"bad", "01 0G", true, SendChecksum::None}, std::nullopt}, // not hexadecimal
        {{"empty", "  ", true, SendChecksum::ModbusCrc16}, std::nullopt},
        {{"empty", "", false, SendChecksum::Sum8}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandBytes(c.command), c.bytes) << c.command.name.toStdString();
}

TEST(CommandFile, RoundTripsEveryCharacterAndSkipsLinesOfAnotherForm) {
    const std::vector<SavedCommand> commands = {
        {"读 CH1", "01 03 00 28 00 01", true, SendChecksum::ModbusCrc16},
        {"tab\there", "a\\b\tc\r\nd", false, SendChecksum::None},
        {"", "", false, SendChecksum::Xor8},
    };
    const QByteArray file = ExportCommands(commands);
    // One line per command: the CR LF inside the second text must be escaped, or it would end the
    // line early. The same goes for tabs, which separate the fields.
    EXPECT_EQ(file.count('\n'), 3);
    // Starts at a value no count can have, so the 0 below shows that ImportCommands set it.
    int skipped = -1;
    EXPECT_EQ(ImportCommands(file, &skipped), commands);
    EXPECT_EQ(skipped, 0);

    const QByteArray mixed = "x\tHEX\tNone\t01\r\n"     // CR LF line ends are taken too
                             "only three\tTEXT\tNone\n" // a field missing
                             "y\tBIN\tNone\t01\n"       // an unknown kind
                             "z\tTEXT\tCRC32\t01\n"     // an unknown check
                             "w\tTEXT\tNone\tbad\\q\n"  // an unknown escape
                             "\n";
    const std::vector<SavedCommand> taken = ImportCommands(mixed, &skipped);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], (SavedCommand{"x", "01", true, SendChecksum::None}));
    // Of the six lines one is taken and four are skipped; the blank line at the end counts as
    // neither.
    EXPECT_EQ(skipped, 4);
}

TEST(CommandSettings, RoundTripThroughTheSettingsSection) {
    const std::vector<SavedCommand> commands = {
        {"a", "01", true, SendChecksum::Sum8},
        {"b", "text\nline", false, SendChecksum::None},
    };
    std::map<QString, QString> section;
    for (const auto& [key, value] : CommandSettings(commands))
        section[key] = value;
    // A key that was not written reads as an empty string, because operator[] adds it to the map.
    EXPECT_EQ(LoadCommands([&](const QString& key) { return section[key]; }), commands);
    // Nothing kept, or a count that is not a number: no commands.
    EXPECT_TRUE(LoadCommands([](const QString&) { return QString(); }).empty());
    EXPECT_TRUE(LoadCommands([](const QString&) { return QStringLiteral("x"); }).empty());
}

} // namespace
} // namespace linkterm

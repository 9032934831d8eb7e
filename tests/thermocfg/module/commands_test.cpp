/*
 * Checks how RunCommand turns a command, a snapshot of the fields, the guard values and a locale
 * into four results: a pending kind, the updates that clear fields, a message and the request
 * text. One parameterised test is fed by four tables, whose rows give the input and all four
 * results. The point that runs through the tables is order: some commands set the kind and clear
 * fields before their checks, others only once the checks have passed. Separate tests further down
 * cover the guard values, the register bytes of the sealed frames and the overload without a
 * locale.
 */
#include "thermocfg/module/commands.h"

#include "module_printers.h"
#include "thermocfg/link/hex_codec.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using thermocfg::Command;
using thermocfg::Field;
using thermocfg::FieldSnapshot;
using thermocfg::FieldUpdate;

// Rows use this locale unless they name another, so the decimal point they expect does not depend
// on the settings of the machine that runs the tests.
const QLocale kC(QLocale::C);
// Writes -0.5 as -0,5. The offset rows use it to show that the entry is read with the given locale
// and not always with a point.
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Clears a text field to one space, not to empty text. The module temperature rows differ: they
// expect an empty QString and therefore build their update without this helper.
FieldUpdate Blank(Field f) {
    return FieldUpdate::Text(f, QStringLiteral(" "));
}
// Index -1 stands for nothing chosen, the same value that the checks refuse when it arrives in a
// snapshot.
FieldUpdate NoChoice(Field f) {
    return FieldUpdate::List(f, -1);
}
// The digital inputs are shown by colour and not by text, so they are cleared by painting them in
// the button face colour.
FieldUpdate ButtonFace(Field f) {
    return FieldUpdate::Paint(f, thermocfg::kIndicatorButtonFace);
}

// The messages are compared as whole texts. This one has no line break at its end, while the two
// below have one, and that difference is part of what the rows check.
const QString kChannel = QStringLiteral("请先选择通道");
const QString kType = QStringLiteral("请先选择类型\n");
const QString kChoose = QStringLiteral("请先选择\n");

// One row of the tables: what goes into RunCommand and what must come out. The optionals keep
// apart cases that would otherwise look alike. A kind of 0 is set by writes such as Command3,
// while an empty kind says that the command left it alone. An empty message says that the checks
// passed, and an empty request says that there is nothing to send. A row has either a message or a
// request, not both and not neither.
struct CommandCase {
    const char* name;
    Command command;
    // Text entries are held as typed, so parsing and range checks are left to RunCommand and can
    // be tested through it.
    FieldSnapshot fields;
    std::optional<std::int32_t> kind;
    std::vector<FieldUpdate> blanks;
    std::optional<QString> message;
    std::optional<std::string> request;
    // A pointer, so that a row can leave it out and get kC. gtest keeps the rows until the tests
    // run, so it must point at something that lives as long, such as the two constants above.
    const QLocale* locale = &kC;
};

// gtest finds this function by the type of its argument and uses it to print a parameter; without
// it a failing row would be shown as raw bytes. It has to stay in the namespace of CommandCase to
// be found.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class Commands : public testing::TestWithParam<CommandCase> {};

// Runs one row and compares all four results even when one of them is already wrong, since
// EXPECT_EQ does not stop the test. Together they fix the order of work: a row that expects a
// message and still a kind shows that the command acted before it checked.
TEST_P(Commands, FirstActionsChecksThenActionsAndRequest) {
    const auto& c = GetParam();
    const auto out =
        thermocfg::RunCommand(c.command, c.fields, thermocfg::DefaultGuardValues(), *c.locale);
    EXPECT_EQ(out.pendingKind, c.kind);
    // The order of the updates counts as well, as in the row with the four digital inputs.
    EXPECT_EQ(out.blanks, c.blanks);
    // Unreadable or oversized entries are reported here too: an offset of 3276.8 is refused
    // because 32768 tenths no longer fit a signed word, and a K value of 2147483648 because it
    // does not fit 32 signed bits.
    EXPECT_EQ(out.checkMessage, c.message);
    // Compared as text, so upper and lower case count: 00 1e and 00 1f are expected in lower case,
    // 00 DC and 02 5B in upper case. Sealing reads both alike, so the case changes the text but
    // not the bytes sent.
    EXPECT_EQ(out.request, c.request);
}

// Snapshots: station 1 with channel n chosen, or with nothing chosen.
FieldSnapshot Station(const char* text, FieldSnapshot f = {}) {
    // The address stays as typed. RunCommand rounds it and takes the low eight bits: 300 is 0x12C
    // and becomes 2C, and 2.5 is rounded to the even 02. The other fields keep what the given
    // snapshot holds.
    f.Slaveaddr = QString::fromUtf8(text);
    return f;
}
// The channel is a zero-based index: 1 is the second channel, and -1 means that none is chosen.
// RunCommand adds it to a base register, so On(1) turns 0x0028 into 0x0029 in the live temperature
// row.
FieldSnapshot On(int channel, FieldSnapshot f = Station("1")) {
    f.CHx = channel;
    return f;
}

// A short name for an empty optional in the rows; nullopt_t converts to the optional kind, message
// and request alike.
const std::nullopt_t none = std::nullopt;

// Each read has its own pending kind and clears the fields it asks about. The rows without a
// channel split the reads in two: Command8, Command9 and B_read have already set the kind and
// cleared the field when the check fails, while Command2, Command11, Command27 and Command15 check
// first and leave both alone. The requests use function 03 and ask for one register. For the
// offset on channel index 2 the register is 500 + 2 = 502 = 0x01F6, split into 01 and F6.
INSTANTIATE_TEST_SUITE_P(Reads, Commands,
                         testing::Values(CommandCase{"LiveTemperature",
                                                     Command::Command8,
                                                     On(1),
                                                     2,
                                                     {Blank(Field::CH1)},
                                                     none,
                                                     "01 03 00 29 00 01"},
                                         CommandCase{"LiveTemperatureNoChannelActsFirst",
                                                     Command::Command8,
                                                     On(-1),
                                                     2,
                                                     {Blank(Field::CH1)},
                                                     kChannel,
                                                     none},
                                         CommandCase{"KValue",
                                                     Command::Command9,
                                                     On(3, Station("17")),
                                                     3,
                                                     {Blank(Field::Array_Rp)},
                                                     none,
                                                     "11 03 06 07 00 01"},
                                         CommandCase{"KValueNoChannelActsFirst",
                                                     Command::Command9,
                                                     On(-1),
                                                     3,
                                                     {Blank(Field::Array_Rp)},
                                                     kChannel,
                                                     none},
                                         CommandCase{"BValue",
                                                     Command::B_read,
                                                     On(0),
                                                     4,
                                                     {Blank(Field::Array_Bx)},
                                                     none,
                                                     "01 03 05 F0 00 01"},
                                         CommandCase{"BValueNoChannelActsFirst",
                                                     Command::B_read,
                                                     On(-1),
                                                     4,
                                                     {Blank(Field::Array_Bx)},
                                                     kChannel,
                                                     none},
                                         CommandCase{"ZeroOffsetSplitsRegister500PlusN",
                                                     Command::Command2,
                                                     On(2),
                                                     5,
                                                     {Blank(Field::just1)},
                                                     none,
                                                     "01 03 01 F6 00 01"},
                                         CommandCase{"ZeroOffsetNoChannelChangesNothing",
                                                     Command::Command2,
                                                     On(-1),
                                                     none,
                                                     {},
                                                     kChannel,
                                                     none},
                                         CommandCase{"Resistance",
                                                     Command::Command11,
                                                     On(1),
                                                     6,
                                                     {Blank(Field::resistance)},
                                                     none,
                                                     "01 03 06 69 00 01"},
                                         CommandCase{"ResistanceNoChannelChangesNothing",
                                                     Command::Command11,
                                                     On(-1),
                                                     none,
                                                     {},
                                                     kChannel,
                                                     none},
                                         CommandCase{"ModuleTemperatureBlanksToEmptyText",
                                                     Command::Command25,
                                                     Station("1"),
                                                     8,
                                                     {FieldUpdate::Text(Field::NtcTemp, QString())},
                                                     none,
                                                     "01 03 00 20 00 01"},
                                         CommandCase{"StationAddress",
                                                     Command::Command20,
                                                     Station("1"),
                                                     9,
                                                     {Blank(Field::fhGPRSaddr)},
                                                     none,
                                                     "01 03 00 1e 00 01"},
                                         CommandCase{"BaudCode",
                                                     Command::Command7,
                                                     Station("1"),
                                                     10,
                                                     {NoChoice(Field::bt)},
                                                     none,
                                                     "01 03 00 1f 00 01"},
                                         CommandCase{"SensorTypeStationZeroCh1",
                                                     Command::Command27,
                                                     On(0, Station("0")),
                                                     20,
                                                     {NoChoice(Field::Array_type_CH1)},
                                                     none,
                                                     "00 03 00 DC 00 01"},
                                         CommandCase{"SensorTypeNoChannelChangesNothing",
                                                     Command::Command27,
                                                     On(-1),
                                                     none,
                                                     {},
                                                     kChannel,
                                                     none},
                                         CommandCase{"ChannelEnable",
                                                     Command::Command15,
                                                     On(3),
                                                     21,
                                                     {NoChoice(Field::CH_EN)},
                                                     none,
                                                     "01 03 02 5B 00 01"},
                                         CommandCase{"ChannelEnableNoChannelChangesNothing",
                                                     Command::Command15,
                                                     On(-1),
                                                     none,
                                                     {},
                                                     kChannel,
                                                     none},
                                         CommandCase{"RandomId",
                                                     Command::Command58,
                                                     Station("1"),
                                                     30,
                                                     {Blank(Field::random_ID)},
                                                     none,
                                                     "01 03 00 21 00 01"},
                                         CommandCase{
                                             "DigitalInputs",
                                             Command::Command18,
                                             Station("1"),
                                             31,
                                             {ButtonFace(Field::IOIN1), ButtonFace(Field::IOIN2),
                                              ButtonFace(Field::IOIN3), ButtonFace(Field::IOIN4)},
                                             none,
                                             "01 03 00 04 00 01"},
                                         CommandCase{"StopBits",
                                                     Command::Command65,
                                                     Station("1"),
                                                     50,
                                                     {NoChoice(Field::usart_stop)},
                                                     none,
                                                     "01 03 00 22 00 01"},
                                         CommandCase{"Parity",
                                                     Command::Command57,
                                                     Station("1"),
                                                     51,
                                                     {NoChoice(Field::usart_PS)},
                                                     none,
                                                     "01 03 00 23 00 01"},
                                         CommandCase{"StationTakesLowEightBits",
                                                     Command::Command25,
                                                     Station("300"),
                                                     8,
                                                     {FieldUpdate::Text(Field::NtcTemp, QString())},
                                                     none,
                                                     "2C 03 00 20 00 01"},
                                         CommandCase{"StationRoundsHalfToEven",
                                                     Command::Command58,
                                                     Station("2.5"),
                                                     30,
                                                     {Blank(Field::random_ID)},
                                                     none,
                                                     "02 03 00 21 00 01"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The offset is sent in tenths: 1.2 becomes 12, or 00 0C, and -0.5 becomes -5, or FF FB in two's
// complement. 0.25 is 2.5 tenths and is rounded to the even 2.
FieldSnapshot WithOffset(const char* text, int channel) {
    FieldSnapshot f = On(channel);
    f.just1 = QString::fromUtf8(text);
    return f;
}
// The defaults serve rows about the number itself. A K value may exceed one word, and its low 16
// bits are sent: 70000 is 0x11170 and goes out as 11 70. The all-channel rows pass channel -1,
// because those commands do not need one.
FieldSnapshot WithK(const char* text, int channel = 0, const char* station = "1") {
    FieldSnapshot f = On(channel, Station(station));
    f.Array_Rp = QString::fromUtf8(text);
    return f;
}
// Built like WithK, but the B value has a narrower range: -32768 is sent as 80 00, while 32768 and
// -32769 are refused instead of being cut to 16 bits.
FieldSnapshot WithB(const char* text, int channel = 0, const char* station = "1") {
    FieldSnapshot f = On(channel, Station(station));
    f.Array_Bx = QString::fromUtf8(text);
    return f;
}
// The order is channel, type, enable, baud, stop bits, parity, and -1 means nothing chosen. A row
// about a later list has to write out the -1 values before it. All parameters are plain ints, so
// two swapped arguments still compile and only show up as a wrong request or message.
FieldSnapshot WithLists(int channel, int type, int enable, int bt = -1, int stop = -1,
                        int parity = -1) {
    FieldSnapshot f = On(channel);
    f.Array_type_CH1 = type;
    f.CH_EN = enable;
    f.bt = bt;
    f.usart_stop = stop;
    f.usart_PS = parity;
    return f;
}
// The address in use stays 1, and the new one goes into fhGPRSaddr. The two are coded differently:
// 300 as the address in use is cut to 2C, while 300 as the new address is sent as the whole word
// 01 2C.
FieldSnapshot WithNewStation(const char* text) {
    FieldSnapshot f = Station("1");
    f.fhGPRSaddr = QString::fromUtf8(text);
    return f;
}

// Writes to one register with function 06. They set the kind to 0, except Command83, which sets 7,
// and none of them clears a field. Command3, Command10, B_set, Command6, Command64 and Command60
// check before they set the kind; Command26 and Command16 set it first, so their failing rows
// still expect 0. A choice is not always sent as its index: type index 12 becomes 0x1F and 10
// becomes 0x23, and baud index 8 is sent as 5, while the other baud rows send the index unchanged.
INSTANTIATE_TEST_SUITE_P(
    SingleWrites, Commands,
    testing::Values(
        CommandCase{"OffsetNegativeHalf",
                    Command::Command3,
                    WithOffset("-0.5", 2),
                    0,
                    {},
                    none,
                    "01 06 01 F6 FF FB"},
        CommandCase{"OffsetTenths",
                    Command::Command3,
                    WithOffset("1.2", 0),
                    0,
                    {},
                    none,
                    "01 06 01 F4 00 0C"},
        CommandCase{"OffsetHalfTenthToEven",
                    Command::Command3,
                    WithOffset("0.25", 3),
                    0,
                    {},
                    none,
                    "01 06 01 F7 00 02"},
        CommandCase{"OffsetLargestWord",
                    Command::Command3,
                    WithOffset("3276.7", 0),
                    0,
                    {},
                    none,
                    "01 06 01 F4 7F FF"},
        CommandCase{"OffsetGermanComma",
                    Command::Command3,
                    WithOffset("-0,5", 2),
                    0,
                    {},
                    none,
                    "01 06 01 F6 FF FB",
                    &kGerman},
        CommandCase{
            "OffsetNoChannel", Command::Command3, WithOffset("1", -1), none, {}, kChannel, none},
        CommandCase{"KValueCh4Station17",
                    Command::Command10,
                    WithK("1000", 3, "17"),
                    0,
                    {},
                    none,
                    "11 06 06 07 03 E8"},
        CommandCase{"KValueKeepsLow16BitsOfLargerNumbers",
                    Command::Command10,
                    WithK("70000"),
                    0,
                    {},
                    none,
                    "01 06 06 04 11 70"},
        CommandCase{
            "KValueNegative", Command::Command10, WithK("-1", 1), 0, {}, none, "01 06 06 05 FF FF"},
        CommandCase{
            "KValueNoChannel", Command::Command10, WithK("1000", -1), none, {}, kChannel, none},
        CommandCase{"BValue", Command::B_set, WithB("3950"), 0, {}, none, "01 06 05 F0 0F 6E"},
        CommandCase{"BValueSmallestWord",
                    Command::B_set,
                    WithB("-32768", 2),
                    0,
                    {},
                    none,
                    "01 06 05 F2 80 00"},
        CommandCase{"BValueNoChannel", Command::B_set, WithB("1", -1), none, {}, kChannel, none},
        CommandCase{"SensorTypeNtc",
                    Command::Command26,
                    WithLists(1, 12, -1),
                    0,
                    {},
                    none,
                    "01 06 00 DD 00 1F"},
        CommandCase{"SensorTypeMillivolts",
                    Command::Command26,
                    WithLists(0, 10, -1),
                    0,
                    {},
                    none,
                    "01 06 00 DC 00 23"},
        CommandCase{"SensorTypeNoChannelActsFirst",
                    Command::Command26,
                    WithLists(-1, 12, -1),
                    0,
                    {},
                    kChannel,
                    none},
        CommandCase{"SensorTypeNoTypeActsFirst",
                    Command::Command26,
                    WithLists(0, -1, -1),
                    0,
                    {},
                    kType,
                    none},
        CommandCase{
            "EnableOn", Command::Command16, WithLists(0, -1, 1), 0, {}, none, "01 06 02 58 00 01"},
        CommandCase{"EnableOffCh4",
                    Command::Command16,
                    WithLists(3, -1, 0),
                    0,
                    {},
                    none,
                    "01 06 02 5B 00 00"},
        CommandCase{
            "EnableNoStateActsFirst", Command::Command16, WithLists(0, -1, -1), 0, {}, kType, none},
        CommandCase{"EnableNoChannelActsFirst",
                    Command::Command16,
                    WithLists(-1, -1, 1),
                    0,
                    {},
                    kChannel,
                    none},
        CommandCase{"Baud9600",
                    Command::Command6,
                    WithLists(-1, -1, -1, 5),
                    0,
                    {},
                    none,
                    "01 06 00 1f 00 05"},
        CommandCase{"Baud43000IsGuardedTo9600",
                    Command::Command6,
                    WithLists(-1, -1, -1, 8),
                    0,
                    {},
                    none,
                    "01 06 00 1f 00 05"},
        CommandCase{"BaudUnsupportedCode0IsSent",
                    Command::Command6,
                    WithLists(-1, -1, -1, 0),
                    0,
                    {},
                    none,
                    "01 06 00 1f 00 00"},
        CommandCase{"BaudUnsupportedCode1IsSent",
                    Command::Command6,
                    WithLists(-1, -1, -1, 1),
                    0,
                    {},
                    none,
                    "01 06 00 1f 00 01"},
        CommandCase{"Baud115200",
                    Command::Command6,
                    WithLists(-1, -1, -1, 11),
                    0,
                    {},
                    none,
                    "01 06 00 1f 00 0B"},
        CommandCase{"BaudNothingChosen",
                    Command::Command6,
                    WithLists(-1, -1, -1, -1),
                    none,
                    {},
                    kChoose,
                    none},
        CommandCase{"StopBits",
                    Command::Command64,
                    WithLists(-1, -1, -1, -1, 2),
                    0,
                    {},
                    none,
                    "01 06 00 22 00 02"},
        CommandCase{"StopBitsNothingChosen",
                    Command::Command64,
                    WithLists(-1, -1, -1, -1, -1),
                    none,
                    {},
                    kChoose,
                    none},
        CommandCase{"Parity",
                    Command::Command60,
                    WithLists(-1, -1, -1, -1, -1, 1),
                    0,
                    {},
                    none,
                    "01 06 00 23 00 01"},
        CommandCase{"ParityNothingChosen",
                    Command::Command60,
                    WithLists(-1, -1, -1, -1, -1, -1),
                    none,
                    {},
                    kChoose,
                    none},
        CommandCase{"NewStation",
                    Command::Command21,
                    WithNewStation("247"),
                    0,
                    {},
                    none,
                    "01 06 00 1e 00 F7"},
        CommandCase{"NewStationAbove255",
                    Command::Command21,
                    WithNewStation("300"),
                    0,
                    {},
                    none,
                    "01 06 00 1e 01 2C"},
        CommandCase{"Restart", Command::Command59, Station("1"), 0, {}, none, "01 06 00 25 55 AA"},
        CommandCase{"ResetCommunication",
                    Command::Command83,
                    Station("1"),
                    7,
                    {},
                    none,
                    "01 06 01 09 A5 5A"}),
    [](const auto& info) { return std::string(info.param.name); });

// One request with function 10 writes all four channels: start register, count 00 04, byte count
// 08, then the same word four times. The chosen channel plays no part, so rows pass -1 or some
// other index and expect neither a channel message nor a shifted register. The start is the
// register of the first channel, 0x0604 for the K value. A missing type or state still stops the
// command, but after the kind has been set to 0. As words, 1000 is 03 E8 and 3950 is 0F 6E.
INSTANTIATE_TEST_SUITE_P(
    FourChannelWrites, Commands,
    testing::Values(CommandCase{"SensorTypeNtcIgnoresChannel",
                                Command::Command12,
                                WithLists(-1, 12, -1),
                                0,
                                {},
                                none,
                                "01 10 00 DC 00 04 08 00 1F 00 1F 00 1F 00 1F"},
                    CommandCase{"SensorTypeNoTypeActsFirst",
                                Command::Command12,
                                WithLists(2, -1, -1),
                                0,
                                {},
                                kType,
                                none},
                    CommandCase{"EnableOn",
                                Command::Command17,
                                WithLists(-1, -1, 1),
                                0,
                                {},
                                none,
                                "01 10 02 58 00 04 08 00 01 00 01 00 01 00 01"},
                    CommandCase{"EnableNoStateActsFirst",
                                Command::Command17,
                                WithLists(-1, -1, -1),
                                0,
                                {},
                                kType,
                                none},
                    CommandCase{"KValue",
                                Command::Command13,
                                WithK("1000", -1),
                                0,
                                {},
                                none,
                                "01 10 06 04 00 04 08 03 E8 03 E8 03 E8 03 E8"},
                    CommandCase{"BValueLowerCaseF0",
                                Command::Command14,
                                WithB("3950", -1, "2"),
                                0,
                                {},
                                none,
                                "02 10 05 f0 00 04 08 0F 6E 0F 6E 0F 6E 0F 6E"}),
    [](const auto& info) { return std::string(info.param.name); });

// Entries that cannot be read: a clear message, nothing sent, the First actions kept.
INSTANTIATE_TEST_SUITE_P(BadEntries, Commands,
                         testing::Values(CommandCase{"EmptyStationAfterFirstActions",
                                                     Command::Command8,
                                                     On(0, Station("")),
                                                     2,
                                                     {Blank(Field::CH1)},
                                                     thermocfg::kMsgBadStation,
                                                     none},
                                         CommandCase{"StationNotANumberBeforeThenActions",
                                                     Command::Command2,
                                                     On(0, Station("abc")),
                                                     none,
                                                     {},
                                                     thermocfg::kMsgBadStation,
                                                     none},
                                         CommandCase{"StationBeyond32Bits",
                                                     Command::Command59,
                                                     Station("2147483648"),
                                                     0,
                                                     {},
                                                     thermocfg::kMsgBadStation,
                                                     none},
                                         CommandCase{"StationCheckedAfterTheChoices",
                                                     Command::Command26,
                                                     [] {
                                                         // Two faults in one snapshot: no type chosen and no
                                                         // address. The expected message is the one about the
                                                         // type, which fixes the order in which the two are
                                                         // checked. The kind is still 0 because Command26
                                                         // sets it before either check.
                                                         FieldSnapshot f = WithLists(0, -1, -1);
                                                         f.Slaveaddr.clear();
                                                         return f;
                                                     }(),
                                                     0,
                                                     {},
                                                     kType,
                                                     none},
                                         CommandCase{"OffsetEmpty",
                                                     Command::Command3,
                                                     WithOffset("", 0),
                                                     none,
                                                     {},
                                                     thermocfg::kMsgBadOffset,
                                                     none},
                                         CommandCase{"OffsetBeyondWord",
                                                     Command::Command3,
                                                     WithOffset("3276.8", 0),
                                                     none,
                                                     {},
                                                     thermocfg::kMsgBadOffset,
                                                     none},
                                         CommandCase{"OffsetDotInGermanLocale",
                                                     Command::Command3,
                                                     WithOffset("1.5", 0),
                                                     none,
                                                     {},
                                                     thermocfg::kMsgBadOffset,
                                                     none,
                                                     &kGerman},
                                         CommandCase{"OffsetCommaInCLocale",
                                                     Command::Command3,
                                                     WithOffset("1,5", 0),
                                                     none,
                                                     {},
                                                     thermocfg::kMsgBadOffset,
                                                     none},
                                         CommandCase{"KNotANumber",
                                                     Command::Command10,
                                                     WithK("abc"),
                                                     none,
                                                     {},
                                                     thermocfg::kMsgBadKValue,
                                                     none},
                                         CommandCase{"KBeyond32Bits",
                                                     Command::Command10,
                                                     WithK("2147483648"),
                                                     none,
                                                     {},
                                                     thermocfg::kMsgBadKValue,
                                                     none},
                                         CommandCase{"KEmptyAllChannelsAfterFirstActions",
                                                     Command::Command13,
                                                     WithK("", -1),
                                                     0,
                                                     {},
                                                     thermocfg::kMsgBadKValue,
                                                     none},
                                         CommandCase{"BBeyondWord",
                                                     Command::B_set,
                                                     WithB("32768"),
                                                     none,
                                                     {},
                                                     thermocfg::kMsgBadBValue,
                                                     none},
                                         CommandCase{"BBelowWordAllChannelsAfterFirstActions",
                                                     Command::Command14,
                                                     WithB("-32769", -1),
                                                     0,
                                                     {},
                                                     thermocfg::kMsgBadBValue,
                                                     none},
                                         CommandCase{"NewStationEmptyAfterFirstActions",
                                                     Command::Command21,
                                                     WithNewStation(""),
                                                     0,
                                                     {},
                                                     thermocfg::kMsgBadNewStation,
                                                     none}),
                         [](const auto& info) { return std::string(info.param.name); });

// Values that differ from the defaults show that the words come from the guards passed in. The
// first goes to register 0x0025 with Command59 and the second to 0x0109 with Command83, and as
// they differ from each other, a mix-up would show. The defaults give 55 AA and A5 5A in the rows
// above.
TEST(CommandRequests, RestartAndResetSendTheGuardValuesInForce) {
    const thermocfg::GuardValues guards{0x1234, 0xBEEF};
    const FieldSnapshot f = Station("1");
    EXPECT_EQ(thermocfg::RunCommand(Command::Command59, f, guards, kC).request,
              "01 06 00 25 12 34");
    EXPECT_EQ(thermocfg::RunCommand(Command::Command83, f, guards, kC).request,
              "01 06 01 09 BE EF");
}

// Every command, with every choice made, seals into a frame of the right size whose function
// and register bytes match the module's register map.
TEST(CommandRequests, EveryRequestAddressesItsRegister) {
    // registerBase is the register of the first channel, and perChannel says whether the chosen
    // index is added to it. The all-channel writes have it false although they touch channel
    // registers, because they start at the base whatever is chosen.
    struct Expect {
        Command command;
        std::uint8_t function;
        std::uint16_t registerBase;
        bool perChannel;
    };
    // Nothing in this test derives the table from the enumeration, so a new command needs its own
    // row or it goes unchecked here.
    const Expect table[] = {
        {Command::Command8, 0x03, 0x0028, true},   {Command::Command9, 0x03, 0x0604, true},
        {Command::B_read, 0x03, 0x05F0, true},     {Command::Command2, 0x03, 0x01F4, true},
        {Command::Command11, 0x03, 0x0668, true},  {Command::Command25, 0x03, 0x0020, false},
        {Command::Command20, 0x03, 0x001E, false}, {Command::Command7, 0x03, 0x001F, false},
        {Command::Command27, 0x03, 0x00DC, true},  {Command::Command15, 0x03, 0x0258, true},
        {Command::Command58, 0x03, 0x0021, false}, {Command::Command18, 0x03, 0x0004, false},
        {Command::Command65, 0x03, 0x0022, false}, {Command::Command57, 0x03, 0x0023, false},
        {Command::Command3, 0x06, 0x01F4, true},   {Command::Command10, 0x06, 0x0604, true},
        {Command::B_set, 0x06, 0x05F0, true},      {Command::Command26, 0x06, 0x00DC, true},
        {Command::Command16, 0x06, 0x0258, true},  {Command::Command6, 0x06, 0x001F, false},
        {Command::Command64, 0x06, 0x0022, false}, {Command::Command60, 0x06, 0x0023, false},
        {Command::Command21, 0x06, 0x001E, false}, {Command::Command59, 0x06, 0x0025, false},
        {Command::Command83, 0x06, 0x0109, false}, {Command::Command12, 0x10, 0x00DC, false},
        {Command::Command17, 0x10, 0x0258, false}, {Command::Command13, 0x10, 0x0604, false},
        {Command::Command14, 0x10, 0x05F0, false},
    };
    // One snapshot serves all the commands, so each field that a command reads must hold a valid
    // choice or number; otherwise the request is empty and the assertion below stops the test. The
    // choices are channel 2, type 3, enable 1, baud 6, stop bits 0 and parity 2.
    FieldSnapshot f = WithLists(2, 3, 1, 6, 0, 2);
    f.Slaveaddr = QStringLiteral("9");
    f.Array_Rp = QStringLiteral("1000");
    f.Array_Bx = QStringLiteral("3950");
    f.just1 = QStringLiteral("1.5");
    f.fhGPRSaddr = QStringLiteral("5");
    for (const Expect& e : table) {
        // Adds the command's number to a failure, which otherwise would not tell which row of the
        // table it came from.
        SCOPED_TRACE(static_cast<int>(e.command));
        const auto out = thermocfg::RunCommand(e.command, f, thermocfg::DefaultGuardValues(), kC);
        // An assertion rather than an expectation, because the request is dereferenced below and
        // reading an empty optional is undefined behaviour.
        ASSERT_TRUE(out.request);
        EXPECT_FALSE(out.checkMessage);
        const auto frame = thermocfg::SealRequest(*out.request);
        ASSERT_TRUE(frame);
        // Address, function, register, one word and CRC give 1 + 1 + 2 + 2 + 2 = 8 bytes. With
        // function 0x10 that word is the register count, and a byte count and four data words are
        // added: 8 + 1 + 8 = 17.
        EXPECT_EQ(frame->size(), e.function == 0x10 ? 17u : 8u);
        EXPECT_EQ((*frame)[0], 9);
        EXPECT_EQ((*frame)[1], e.function);
        // Channel index 2 moves the per-channel registers by two: Command8 expects 0x0028 + 2 =
        // 0x002A, while Command25 stays at 0x0020.
        const int expected = e.registerBase + (e.perChannel ? 2 : 0);
        // The register travels high byte first: 0x05 0xF2 is 5 * 256 + 242 = 1522, or 0x05F2. The
        // bytes are promoted to int before the multiplication, so the sum is not cut to eight
        // bits.
        EXPECT_EQ((*frame)[2] * 256 + (*frame)[3], expected);
        // In a read, bytes 4 and 5 hold the number of registers. With function 0x06 the same place
        // holds the value written, which differs from command to command and is checked by the
        // tables above instead.
        if (e.function == 0x03) {
            EXPECT_EQ((*frame)[4] * 256 + (*frame)[5], 1);
        }
        // Four registers of two bytes each: the count is 4, and the byte count that follows must
        // agree with it at 8.
        if (e.function == 0x10) {
            EXPECT_EQ((*frame)[4] * 256 + (*frame)[5], 4);
            EXPECT_EQ((*frame)[6], 8);
        }
    }
}

// The overload without a locale must read entries as the system locale does. The entry -1 has no
// decimal separator, so the expected text holds whether the machine uses a point or a comma: -1 is
// -10 tenths, or 0xFFF6.
TEST(CommandRequests, SystemLocaleOverloadReadsTheSameAsAnExplicitLocale) {
    FieldSnapshot f = WithOffset("-1", 0);
    const auto viaSystem =
        thermocfg::RunCommand(Command::Command3, f, thermocfg::DefaultGuardValues());
    const auto explicitLocale = thermocfg::RunCommand(
        Command::Command3, f, thermocfg::DefaultGuardValues(), QLocale::system());
    // Both results are compared with the literal text and not just with each other, so two equal
    // but empty requests would not pass.
    EXPECT_EQ(explicitLocale.request, "01 06 01 F4 FF F6");
    EXPECT_EQ(viaSystem.request, "01 06 01 F4 FF F6");
}

} // namespace

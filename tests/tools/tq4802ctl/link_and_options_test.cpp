// When an answer is complete and whether it fits its request; and the command line's usage
// errors, which end the program before any port is opened.

#include "tools/tq4802ctl/ctl_options.h"
#include "tools/tq4802ctl/module_link.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using tq4802ctl::AnswerStatus;
using tq4802ctl::ByteArray;

// Turns spaced hex text into a full frame by having SealRequest append the CRC, so the tables need
// to spell out only the bytes before it. Text that SealRequest refuses comes back as an empty
// array.
ByteArray Sealed(const char* text) {
    return thermocfg::SealRequest(text).value_or(ByteArray{});
}

// MatchAnswer has two levels of result: no value means the bytes so far may still grow into an
// answer, while a value is final, even when it is BadAnswer. A fitting frame must be reported as
// soon as its last byte is there.
TEST(AnswerMatch, CompleteFittingFramesAreTakenAtOnceOthersAreNot) {
    const ByteArray read = Sealed("01 03 00 29 00 01");
    const ByteArray write = Sealed("01 06 06 04 04 B0");
    const ByteArray broadcastRead = Sealed("00 03 00 21 00 01");
    struct Case {
        // Held by reference, so the request frames must be declared before the table and outlive
        // it.
        const ByteArray& request;
        ByteArray answer;
        std::optional<AnswerStatus> status; // nullopt: wait for more
        std::uint16_t word = 0;
    };
    ByteArray corrupt = Sealed("01 03 02 00 EB");
    // The flip must follow sealing: byte 3 goes from 00 to 01 while the CRC still covers 00, so
    // only the checksum can give the damage away.
    corrupt[3] ^= 0x01;
    // The read asks for one register, so its answer must carry byte count 02. An exception repeats
    // the function with the top bit set, 03 becoming 83. The request to station 0 accepts an
    // answer from station 7, whereas the one to station 1 refuses station 2. A write is answered
    // by its own echo.
    const Case cases[] = {
        {read, Sealed("01 03 02 00 EB"), AnswerStatus::Answered, 0x00EB},
        {read, {0x01, 0x03, 0x02, 0x00}, std::nullopt},
        {read, {0x01}, std::nullopt},
        {read, corrupt, AnswerStatus::BadAnswer},
        {read, Sealed("02 03 02 00 EB"), AnswerStatus::BadAnswer},       // another station
        {read, Sealed("01 04 02 00 EB"), AnswerStatus::BadAnswer},       // another function
        {read, Sealed("01 03 04 00 EB 00 00"), AnswerStatus::BadAnswer}, // two registers
        {read, Sealed("01 83 02"), AnswerStatus::Exception},
        {broadcastRead, Sealed("07 03 02 12 34"), AnswerStatus::Answered, 0x1234},
        {write, write, AnswerStatus::Answered},
        {write, Sealed("01 06 06 04 04 B1"), AnswerStatus::BadAnswer}, // echo of another value
        {write, Sealed("01 86 03"), AnswerStatus::Exception},
    };
    for (const Case& c : cases) {
        const auto matched = tq4802ctl::MatchAnswer(c.request, c.answer);
        const std::string what = thermocfg::GetHEXString(c.answer);
        // Stops the test on a mismatch, so the dereferences of both optionals further down are
        // valid.
        ASSERT_EQ(matched.has_value(), c.status.has_value()) << what;
        if (!matched)
            continue;
        EXPECT_EQ(matched->status, *c.status) << what;
        // Byte 1 of the request is the function code. Only reads bring back a word; the write rows
        // leave theirs at the default 0, so it is not compared.
        if (*c.status == AnswerStatus::Answered && c.request[1] == 0x03) {
            EXPECT_EQ(matched->word, c.word) << what;
        }
        if (*c.status == AnswerStatus::Exception) {
            // The code follows station and function: 01 83 02 gives exception code 2.
            EXPECT_EQ(matched->exceptionCode, c.answer[2]) << what;
        }
    }
}

TEST(CommandLine, OptionsBeforeOrAfterTheCommand) {
    // Mixes both spellings of an option's value, a separate word and "=". The bare "--" ends the
    // options, so "--odd=1" after it stays an argument.
    const auto parsed = tq4802ctl::ParseCommandLine({"--port", "COM3", "write", "--baud=19200",
                                                     "ch1.k=5", "--station", "0", "--broadcast",
                                                     "--line", "8e2", "--", "--odd=1"});
    ASSERT_TRUE(std::holds_alternative<tq4802ctl::CtlOptions>(parsed));
    const auto& o = std::get<tq4802ctl::CtlOptions>(parsed);
    EXPECT_EQ(o.port, QStringLiteral("COM3"));
    EXPECT_EQ(o.baudrate, 19200);
    EXPECT_EQ(o.station, 0);
    EXPECT_TRUE(o.broadcast);
    EXPECT_EQ(o.parityIndex, 2);
    // "8e2" gives index 1 for two stop bits. The module's own stopbits word for two is 2, so the
    // two numberings must not be exchanged.
    EXPECT_EQ(o.stopBitIndex, 1);
    EXPECT_EQ(o.command, QStringLiteral("write"));
    EXPECT_EQ(o.arguments, (QStringList{"ch1.k=5", "--odd=1"}));
}

TEST(CommandLine, UsageErrorsSayWhat) {
    struct Case {
        QStringList arguments;
        const char* mentions;
    };
    // Several rows sit just past a limit: station 248 is one above the highest, and dump is
    // refused with no argument as well as with two. The --csv option is refused with read, and
    // with watch when --json is given too.
    const Case cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "frobnicate"},
        {{"read", "--bogus"}, "--bogus"},
        {{"read", "--baud", "43000"}, "--baud"},
        {{"read", "--baud"}, "needs a value"},
        {{"read", "--station", "248"}, "--station"},
        {{"read", "--line", "7N1"}, "--line"},
        {{"write"}, "write"},
        {{"dump"}, "dump"},
        {{"dump", "a", "b"}, "dump"},
        {{"scan", "x"}, "scan"},
        {{"read", "--csv"}, "--csv"},
        {{"read", "--dry-run"}, "--dry-run"},
        {{"watch", "--interval", "0"}, "--interval"},
        {{"watch", "--csv", "--json"}, "--csv"},
        {{"read", "--json=yes"}, "--json"},
    };
    for (const Case& c : cases) {
        const auto parsed = tq4802ctl::ParseCommandLine(c.arguments);
        ASSERT_TRUE(std::holds_alternative<tq4802ctl::Bilingual>(parsed))
            << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(
            std::get<tq4802ctl::Bilingual>(parsed).en.contains(QString::fromUtf8(c.mentions)))
            << std::get<tq4802ctl::Bilingual>(parsed).en.toStdString();
    }
}

// A user finds every option the command line takes in --help (both languages) and in the
// manual page.
TEST(CommandLine, HelpAndManualPageNameEveryOption) {
    QFile manual(QStringLiteral(TQ4802CTL_MANUAL_PAGE));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly)) << TQ4802CTL_MANUAL_PAGE;
    // Manual page source may write hyphens as "\-", so the backslashes go first; "\-\-baud" then
    // matches "--baud".
    const QString page = QString::fromUtf8(manual.readAll()).remove(QLatin1Char('\\'));
    const QStringList options = tq4802ctl::OptionNames();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(options.isEmpty());
    for (const QString& option : options) {
        for (const auto language : {tq4802ctl::Language::English, tq4802ctl::Language::Chinese})
            EXPECT_TRUE(tq4802ctl::UsageText(language).contains(option)) << option.toStdString();
        EXPECT_TRUE(page.contains(option)) << "manual page: " << option.toStdString();
    }
}

} // namespace

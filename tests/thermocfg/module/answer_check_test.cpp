// Which answers belong to their request: the module's true answers, its refusals, and frames
// that only the CRC would let through (another station, another function, another byte count).

#include "thermocfg/module/answer_check.h"

#include <gtest/gtest.h>

using namespace thermocfg;

namespace {

ByteArray Sealed(const char* text) {
    return SealRequest(text).value();
}

struct Case {
    const char* request;
    const char* answer;
    AnswerFit fit;
    int exceptionCode;
};

TEST(AnswerCheckTest, OnlyTheAnswerToTheRequestFits) {
    const Case cases[] = {
        // a read of CH2's live temperature, and of the module temperature from the broadcast
        {"01 03 00 29 00 01", "01 03 02 00 EB", AnswerFit::Fits, 0},
        {"00 03 00 20 00 01", "01 03 02 00 EB", AnswerFit::Fits, 0},
        // single and four-register writes are answered by their echo
        {"01 06 06 07 03 E8", "01 06 06 07 03 E8", AnswerFit::Fits, 0},
        {"01 10 00 DC 00 04 08 00 1F 00 1F 00 1F 00 1F", "01 10 00 DC 00 04", AnswerFit::Fits, 0},
        // refusals, as the module sends them
        {"01 03 00 29 00 01", "01 83 02", AnswerFit::Exception, 2},
        {"01 06 01 F6 FF FB", "01 86 03", AnswerFit::Exception, 3},
        {"01 10 06 04 00 04 08 03 E8 03 E8 03 E8 03 E8", "01 90 01", AnswerFit::Exception, 1},
        // stray frames: another station, another function, another byte count, a refusal of
        // another function, an echo of another register or value
        {"01 03 00 29 00 01", "02 03 02 00 EB", AnswerFit::Stray, 0},
        {"01 03 00 29 00 01", "01 04 02 00 EB", AnswerFit::Stray, 0},
        {"01 03 00 29 00 01", "01 03 04 00 EB 00 01", AnswerFit::Stray, 0},
        {"01 03 00 29 00 01", "01 86 02", AnswerFit::Stray, 0},
        {"01 06 06 07 03 E8", "01 06 06 08 03 E8", AnswerFit::Stray, 0},
        {"01 06 06 07 03 E8", "01 06 06 07 03 E9", AnswerFit::Stray, 0},
        {"01 03 00 29 00 01", "01 03 02 00", AnswerFit::Stray, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request) + " / " + c.answer);
        const AnswerVerdict verdict = CheckAnswerAgainst(Sealed(c.request), Sealed(c.answer));
        EXPECT_EQ(verdict.fit, c.fit);
        EXPECT_EQ(verdict.exceptionCode, c.exceptionCode);
    }
    // Nothing sent yet: nothing fits.
    EXPECT_EQ(CheckAnswerAgainst({}, Sealed("01 03 02 00 EB")).fit, AnswerFit::Stray);
}

TEST(AnswerCheckTest, LengthsWaitsAndMeanings) {
    EXPECT_EQ(ExpectedAnswerLength(Sealed("01 03 02 00 EB")), 7u);
    EXPECT_EQ(ExpectedAnswerLength({0x01, 0x03}), 0u) << "the byte count has not come yet";
    EXPECT_EQ(ExpectedAnswerLength({0x01, 0x83}), 5u);
    EXPECT_EQ(ExpectedAnswerLength({0x01, 0x06}), 8u);
    EXPECT_EQ(AnswerLengthFor(Sealed("01 03 00 00 00 05")), 15u);

    // 500 ms plus the request's 8 and the answer's 7 characters on the line: 10 bits a
    // character at 9600 bit/s (16 ms), 12 with parity and two stop bits (19 ms).
    const ByteArray read = Sealed("01 03 00 29 00 01");
    EXPECT_EQ(AnswerWaitMs(read, 9600, BitsPerCharacter(0, 0)), 516);
    EXPECT_EQ(AnswerWaitMs(read, 9600, BitsPerCharacter(1, 2)), 519);
    EXPECT_EQ(AnswerWaitMs(read, 1200, 10), 625);

    EXPECT_EQ(ExceptionMeaning(1), QStringLiteral("模块拒绝：非法功能"));
    EXPECT_EQ(ExceptionMeaning(2), QStringLiteral("模块拒绝：非法寄存器"));
    EXPECT_EQ(ExceptionMeaning(3), QStringLiteral("模块拒绝：非法数据值"));
    EXPECT_EQ(ExceptionMeaning(0x0B), QStringLiteral("模块拒绝：异常码 0B"));
}

} // namespace

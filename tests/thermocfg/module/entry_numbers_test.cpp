/*
 * Checks conversion in both directions between text and scaled integers. A table of texts runs
 * through ScaledWholeNumber, which must give the number times ten to the power of the decimals, or
 * nullopt when the text is refused. A loop then runs tenths back through TenthsText. Both take the
 * locale as an argument, so the same input is tried with a point and with a comma.
 */
#include "thermocfg/module/entry_numbers.h"

#include "module_printers.h"

#include <gtest/gtest.h>

namespace {

// NumberCase holds pointers to these locales, so they need static storage: the parameters are read
// when the tests run, after the expression that built them is gone.
const QLocale kC(QLocale::C);
const QLocale kGerman(QLocale::German, QLocale::Germany);

struct NumberCase {
    const char* text;
    int decimals;
    const QLocale* locale;
    std::optional<std::int32_t> value;
};

class EntryNumbers : public testing::TestWithParam<NumberCase> {};

// Ties are judged on the typed digits, not on a double. With one decimal 0.15 must give 2,
// although the nearest double lies just below 0.15 and would round to 1.
TEST_P(EntryNumbers, RoundsHalfToEvenOnTheDecimalDigits) {
    const auto& c = GetParam();
    EXPECT_EQ(thermocfg::ScaledWholeNumber(QString::fromUtf8(c.text), c.decimals, *c.locale),
              c.value)
        << "'" << c.text << "' decimals " << c.decimals << " in " << c.locale->name().toStdString();
}

// The range applies after scaling and rounding: 2147483647.4 fits, 2147483647.5 rounds to the even
// 2147483648 and is refused, and so is 214748364.8 in tenths. Group separators are refused too, so
// German "1.000" is neither 1 nor 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryNumbers,
    testing::Values(
        // whole numbers
        NumberCase{"1000", 0, &kC, 1000}, NumberCase{"70000", 0, &kC, 70000},
        NumberCase{"-1", 0, &kC, -1}, NumberCase{"+7", 0, &kC, 7}, NumberCase{" 12 ", 0, &kC, 12},
        NumberCase{"2.5", 0, &kC, 2}, NumberCase{"3.5", 0, &kC, 4}, NumberCase{"-2.5", 0, &kC, -2},
        NumberCase{"2.50001", 0, &kC, 3}, NumberCase{"2.4999", 0, &kC, 2},
        NumberCase{"0.5", 0, &kC, 0}, NumberCase{".5", 0, &kC, 0}, NumberCase{"7.", 0, &kC, 7},
        NumberCase{"2147483647", 0, &kC, 2147483647},
        NumberCase{"-2147483648", 0, &kC, -2147483647 - 1},
        NumberCase{"2147483647.4", 0, &kC, 2147483647},
        NumberCase{"000000000000000000000042", 0, &kC, 42},
        // tenths of the zero offset
        NumberCase{"-0.5", 1, &kC, -5}, NumberCase{"1.2", 1, &kC, 12},
        NumberCase{"0.25", 1, &kC, 2}, NumberCase{"0.35", 1, &kC, 4}, NumberCase{"0.15", 1, &kC, 2},
        NumberCase{"0.45", 1, &kC, 4}, NumberCase{"12.7", 1, &kC, 127},
        NumberCase{"-12.8", 1, &kC, -128}, NumberCase{"3", 1, &kC, 30},
        NumberCase{"-0.05", 1, &kC, 0}, NumberCase{"-0.051", 1, &kC, -1},
        // the locale's separator, and only that one
        NumberCase{"-0,5", 1, &kGerman, -5}, NumberCase{"1,25", 1, &kGerman, 12},
        NumberCase{"2,5", 0, &kGerman, 2},
        // not a number, or beyond the signed 32-bit range
        NumberCase{"", 0, &kC, std::nullopt}, NumberCase{"  ", 0, &kC, std::nullopt},
        NumberCase{"abc", 0, &kC, std::nullopt}, NumberCase{"12a", 0, &kC, std::nullopt},
        NumberCase{"-", 0, &kC, std::nullopt}, NumberCase{".", 0, &kC, std::nullopt},
        NumberCase{"1.2.3", 1, &kC, std::nullopt}, NumberCase{"1e3", 0, &kC, std::nullopt},
        NumberCase{"0x10", 0, &kC, std::nullopt}, NumberCase{"1 000", 0, &kC, std::nullopt},
        NumberCase{"1,5", 1, &kC, std::nullopt}, NumberCase{"1.5", 1, &kGerman, std::nullopt},
        NumberCase{"1.000", 0, &kGerman, std::nullopt},
        NumberCase{"2147483648", 0, &kC, std::nullopt},
        NumberCase{"2147483647.5", 0, &kC, std::nullopt},
        NumberCase{"-2147483649", 0, &kC, std::nullopt},
        NumberCase{"214748364.8", 1, &kC, std::nullopt},
        NumberCase{"99999999999999999999999", 0, &kC, std::nullopt}));

// The sign must survive a whole part of zero: -5 / 10 is 0 in integer division, yet the text is
// "-0.5". The extremes are those of a signed 16-bit value, and four-digit results carry no group
// separator.
TEST(TenthsText, OneDigitAfterTheSeparatorNoneWhenZero) {
    struct Case {
        std::int32_t tenths;
        const char* c;
        const char* german;
    };
    for (const Case& t :
         {Case{235, "23.5", "23,5"}, Case{230, "23", "23"}, Case{-5, "-0.5", "-0,5"},
          Case{-32768, "-3276.8", "-3276,8"}, Case{32767, "3276.7", "3276,7"}, Case{0, "0", "0"},
          Case{-2048, "-204.8", "-204,8"}, Case{-10, "-1", "-1"}}) {
        EXPECT_EQ(thermocfg::TenthsText(t.tenths, kC), QString::fromLatin1(t.c));
        EXPECT_EQ(thermocfg::TenthsText(t.tenths, kGerman), QString::fromLatin1(t.german));
    }
}

} // namespace

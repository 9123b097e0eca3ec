/*
 * Pins the wincrt number conversions to 32-bit results. StrToUL and StrToL skip leading whitespace
 * and take an optional sign; under radix 0, a 0x prefix selects hex and a leading zero selects
 * octal. Both saturate on overflow and report how many characters they consumed. AtoI reads
 * decimal only and wraps instead of saturating. IToA and ULToA print in radixes 2 to 36 and return
 * empty text for any other radix.
 */
#include "WinCrt.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct UnsignedCase {
    const char* text;
    int radix;
    DWORD value;
    // The count includes whitespace and sign, and is 0 when no digit was read.
    size_t consumed;
};

TEST(WinCrt, StrToULReadsLikeA32BitBuild)
{
    // A negative value is negated modulo 2^32, so -4294967295 gives 1. A magnitude above
    // 0xFFFFFFFF saturates first, so -4294967296 gives 0xFFFFFFFF rather than 0.
    const std::vector<UnsignedCase> cases = {
        {"0", 10, 0, 1},
        {"4294967295", 10, 0xFFFFFFFFu, 10},
        {"4294967296", 10, 0xFFFFFFFFu, 10},          // overflow saturates
        {"99999999999999999999", 10, 0xFFFFFFFFu, 20},
        {"-1", 10, 0xFFFFFFFFu, 2},                   // negated modulo 2^32
        {"-4294967295", 10, 1u, 11},
        {"-4294967296", 10, 0xFFFFFFFFu, 11},         // overflow wins over the sign
        {" \t+12x", 10, 12u, 5},
        {"0x1A", 16, 26u, 4},
        {"0X1a", 16, 26u, 4},
        {"1A", 16, 26u, 2},
        {"0xg", 16, 0u, 1},                           // "0x" without a digit: just the 0
        {"0x", 0, 0u, 1},
        {"-0x10", 0, 0xFFFFFFF0u, 5},
        {"010", 0, 8u, 3},
        {"09", 0, 0u, 1},                             // octal stops at 9
        {"0x10", 0, 16u, 4},
        {"10", 0, 10u, 2},
        {"0x10", 10, 0u, 1},
        {"z", 36, 35u, 1},
        {"777", 8, 511u, 3},
        {"12", 1, 0u, 0},                             // invalid radix
        {"12", 37, 0u, 0},
        {"", 10, 0u, 0},
        {"+", 10, 0u, 0},
        {"-", 10, 0u, 0},
        {"+-5", 10, 0u, 0},
        {"   ", 10, 0u, 0},
        {"ffffffff", 16, 0xFFFFFFFFu, 8},
        {"100000000", 16, 0xFFFFFFFFu, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
        // Starting at 99 shows that the count is written on every path, including the failures
        // that must report 0.
        size_t consumed = 99;
        EXPECT_EQ(wincrt::StrToUL(c.text, c.radix, &consumed), c.value);
        EXPECT_EQ(consumed, c.consumed);
    }
}

TEST(WinCrt, StrToLSaturatesAt32Bits)
{
    struct Case {
        const char* text;
        int radix;
        LONG value;
        size_t consumed;
    };
    // Signed results clamp at each end of the int32 range: 0xFFFFFFFF is above INT32_MAX and
    // clamps there, while -0x80000000 is exactly INT32_MIN.
    const std::vector<Case> cases = {
        {"2147483647", 10, INT32_MAX, 10},
        {"2147483648", 10, INT32_MAX, 10},
        {"4294967296", 10, INT32_MAX, 10},
        {"-2147483648", 10, INT32_MIN, 11},
        {"-2147483649", 10, INT32_MIN, 11},
        {"-99999999999", 10, INT32_MIN, 12},
        {"0xFFFFFFFF", 16, INT32_MAX, 10},
        {"0x7fffffff", 0, INT32_MAX, 10},
        {"-0x80000000", 0, INT32_MIN, 11},
        {" -42abc", 10, -42, 4},
        {"017", 0, 15, 3},
        {"abc", 10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
        size_t consumed = 99;
        EXPECT_EQ(wincrt::StrToL(c.text, c.radix, &consumed), c.value);
        EXPECT_EQ(consumed, c.consumed);
    }
    EXPECT_EQ(wincrt::StrToL("5", 10), 5);  // the count is optional
}

TEST(WinCrt, AtoIReadsDecimalOnly)
{
    // Unlike StrToL, AtoI wraps on overflow: 4294967297 is 2^32 plus 1, so it gives 1. A 0x prefix
    // stops at the x, so "0x10" gives 0, and a leading zero is still decimal.
    const std::vector<std::pair<const char*, LONG>> cases = {
        {"12", 12},         {"  -7x", -7},       {"+5", 5},           {"abc", 0},
        {"", 0},            {"0x10", 0},         {"010", 10},         {"0X12345678901", 0},
        {"2147483647", INT32_MAX},               {"-2147483648", INT32_MIN},
        {"4294967297", 1},  // wraps like the profile integer read
        {"1 2", 1},         {"-", 0},            {"\t\n 3", 3},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(wincrt::AtoI(text), value);
    }
}

TEST(WinCrt, IToAAndULToA)
{
    struct Case {
        LONG value;
        int radix;
        const char* text;
    };
    // Radix 10 prints negatives with a sign. Any other radix prints the unsigned 32-bit pattern,
    // so -2 in radix 2 is thirty-one ones followed by a zero.
    const std::vector<Case> cases = {
        {0, 10, "0"},
        {-1, 10, "-1"},
        {INT32_MIN, 10, "-2147483648"},
        {INT32_MAX, 10, "2147483647"},
        {-1, 16, "ffffffff"},          // other radixes print the 32-bit pattern
        {-2, 2, "11111111111111111111111111111110"},
        {255, 16, "ff"},
        {8, 8, "10"},
        {35, 36, "z"},
        {5, 1, ""},
        {5, 37, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " radix " + std::to_string(c.radix));
        EXPECT_EQ(wincrt::IToA(c.value, c.radix), c.text);
    }
    EXPECT_EQ(wincrt::ULToA(0xFFFFFFFFu, 10), "4294967295");
    EXPECT_EQ(wincrt::ULToA(0x80000000u, 16), "80000000");
    EXPECT_EQ(wincrt::ULToA(0, 2), "0");
}

}  // namespace

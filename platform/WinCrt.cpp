/*
 * Parses and prints 32-bit integers the way a 32-bit Windows C runtime does. ScanNumber does the
 * shared strtol/strtoul reading into a sign, a magnitude clamped at 0xFFFFFFFF, an overflow flag
 * and a character count. StrToUL and StrToL only map that result to their own return ranges. AtoI
 * reads on its own with wrapping arithmetic, and IToA builds on ULToA.
 */
#include "WinCrt.h"

#include <cctype>
#include <cstdint>

namespace wincrt {
namespace {

// Maps 0-9 and either case of a-z to 0-35; any other character gets 99, which fails every digit
// test against a radix and so ends a digit run.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

struct Scan {
    bool negative = false;
    bool overflow = false;
    std::uint32_t magnitude = 0;
    size_t consumed = 0;  // 0 when no digit was read
};

// The common reading of strtol/strtoul with 32-bit arithmetic.
Scan ScanNumber(std::string_view text, int radix)
{
    Scan s;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        s.negative = text[i] == '-';
        ++i;
    }
    // An invalid radix gives the empty Scan: the result is 0 with nothing consumed, even after
    // blanks and a sign were skipped.
    if (radix < 0 || radix == 1 || radix > 36) return Scan{};
    // 0x counts as a prefix only when a hex digit follows, so in "0xg" only the leading 0 is read.
    const bool hexPrefix = i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
                           i + 2 < text.size() && DigitValue(text[i + 2]) < 16;
    if (radix == 0) {
        if (hexPrefix) {
            radix = 16;
            i += 2;
        } else if (i < text.size() && text[i] == '0') {
            radix = 8;
        } else {
            radix = 10;
        }
    } else if (radix == 16 && hexPrefix) {
        i += 2;
    }
    const size_t start = i;
    std::uint64_t value = 0;
    while (i < text.size() && DigitValue(text[i]) < radix) {
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(DigitValue(text[i]));
        // Clamping keeps value*radix inside 64 bits, and the loop still runs to the last digit so
        // that consumed covers them all.
        if (value > 0xFFFFFFFFull) {
            s.overflow = true;
            value = 0xFFFFFFFFull;
        }
        ++i;
    }
    if (i == start) return Scan{};
    s.magnitude = static_cast<std::uint32_t>(value);
    // consumed counts from the start of text, so blanks, sign and prefix are included: "  -12"
    // gives 5.
    s.consumed = i;
    return s;
}

}  // namespace

DWORD StrToUL(std::string_view text, int radix, size_t* consumed)
{
    const Scan s = ScanNumber(text, radix);
    if (consumed) *consumed = s.consumed;
    if (s.overflow) return 0xFFFFFFFFu;
    // Negation is modulo 2^32: "-1" gives 0xFFFFFFFF.
    return s.negative ? static_cast<DWORD>(0u - s.magnitude) : s.magnitude;
}

LONG StrToL(std::string_view text, int radix, size_t* consumed)
{
    const Scan s = ScanNumber(text, radix);
    if (consumed) *consumed = s.consumed;
    if (s.negative) {
        // The negative limit is one larger: "-2147483648" has magnitude 0x80000000 and comes back
        // as exactly INT32_MIN.
        if (s.overflow || s.magnitude > 0x80000000u) return INT32_MIN;
        return static_cast<LONG>(0u - s.magnitude);
    }
    if (s.overflow || s.magnitude > 0x7FFFFFFFu) return INT32_MAX;
    return static_cast<LONG>(s.magnitude);
}

LONG AtoI(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t value = 0;  // wraps like the 32-bit C library
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
        ++i;
    }
    return static_cast<LONG>(negative ? 0u - value : value);
}

std::string ULToA(DWORD value, int radix)
{
    if (radix < 2 || radix > 36) return std::string();
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        // Digits come out least significant first, so each is inserted at the front; the do-while
        // gives "0" for zero.
        out.insert(out.begin(), digits[value % static_cast<unsigned>(radix)]);
        value /= static_cast<unsigned>(radix);
    } while (value != 0);
    return out;
}

std::string IToA(LONG value, int radix)
{
    if (radix == 10 && value < 0) {
        // Negating through DWORD keeps INT32_MIN printable: it becomes 0x80000000 and prints as
        // "-2147483648".
        return "-" + ULToA(0u - static_cast<DWORD>(value), 10);
    }
    return ULToA(static_cast<DWORD>(value), radix);
}

}  // namespace wincrt

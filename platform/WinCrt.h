#pragma once
// Number conversions that behave like the C library of a 32-bit Windows
// build (32-bit long), whatever the width of long on this machine.
#include <string>
#include <string_view>

#include "WinTypes.h"

namespace wincrt {

// strtoul: optional blanks, optional sign, optional "0x" for radix 16 (radix 0
// picks 8/10/16 from the prefix); stops at the first character that is not a
// digit of the radix; overflow gives 0xFFFFFFFF; a minus sign negates modulo
// 2^32. *consumed (when given) is the number of characters used, 0 when none.
DWORD StrToUL(std::string_view text, int radix, size_t* consumed = nullptr);

// strtol: the same reading, saturating to INT32_MIN / INT32_MAX.
LONG StrToL(std::string_view text, int radix, size_t* consumed = nullptr);

// atoi as the profile integer read uses it: optional blanks and sign, decimal
// digits up to the first other character, 0 when there are none.
LONG AtoI(std::string_view text);

// itoa: negative values get a minus sign in radix 10 only; other radixes print
// the 32-bit two's complement. ultoa: unsigned. Lower-case digits, no prefix.
std::string IToA(LONG value, int radix);
std::string ULToA(DWORD value, int radix);

}  // namespace wincrt

/*
 * Builds the CRC lookup table at compile time, checks a few of its entries with a static_assert,
 * and runs a byte-at-a-time reflected CRC update over it; the swap helpers reverse the byte order
 * of 16- and 32-bit values.
 */
#include "Crc16.h"

#include <array>

namespace {

constexpr std::array<WORD, 256> MakeTable()
{
    std::array<WORD, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        // Eight shift-and-conditional-XOR steps give the CRC remainder of byte i alone, so the
        // update needs just one table lookup per input byte.
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ 0xA001u : c >> 1;
        table[i] = static_cast<WORD>(c);
    }
    return table;
}

constexpr std::array<WORD, 256> kTable = MakeTable();
static_assert(kTable[1] == 0xC0C1 && kTable[2] == 0xC181 && kTable[3] == 0x0140 && kTable[255] == 0x4040);

}  // namespace

WORD Crc16Update(const BYTE* data, int count, WORD initial)
{
    WORD crc = initial;
    if (!data) return crc;
    for (int i = 0; i < count; ++i)
        crc = static_cast<WORD>((crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFFu]);
    return crc;
}

WORD SwapWord(WORD value) { return static_cast<WORD>((value >> 8) | (value << 8)); }

DWORD SwapDWord(DWORD value)
{
    // Each half has its bytes exchanged and the halves change places, so 0x11223344 becomes
    // 0x44332211.
    return (static_cast<DWORD>(SwapWord(static_cast<WORD>(value & 0xFFFFu))) << 16) |
           SwapWord(static_cast<WORD>(value >> 16));
}

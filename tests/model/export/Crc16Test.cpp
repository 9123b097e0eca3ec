/*
 * Checks Crc16Update against fixed check values, empty or invalid input, single bytes and a run
 * split in two, then checks that SwapWord and SwapDWord reverse byte order. The tests share no
 * state. CrcOf passes a string's bytes to Crc16Update along with an optional starting value, so a
 * run can continue from an earlier result.
 */
#include "Crc16.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {
WORD CrcOf(const std::string& text, WORD initial = 0)
{
    return Crc16Update(reinterpret_cast<const BYTE*>(text.data()), static_cast<int>(text.size()), initial);
}
}  // namespace

TEST(Crc16, CheckValues)
{
    EXPECT_EQ(CrcOf("123456789"), 0xBB3D);
    EXPECT_EQ(CrcOf("abc"), 0x9738);
    EXPECT_EQ(CrcOf("123456789", 0xFFFF), 0x4B37);
}

TEST(Crc16, NoBytesLeaveTheInitialValue)
{
    const BYTE byte = 0x55;
    EXPECT_EQ(Crc16Update(&byte, 0, 0x1234), 0x1234);
    // A negative length and a null buffer are handled like zero bytes: the initial value comes
    // back unchanged.
    EXPECT_EQ(Crc16Update(&byte, -5, 0xBEEF), 0xBEEF);
    EXPECT_EQ(Crc16Update(nullptr, 10, 0xABCD), 0xABCD);
}

TEST(Crc16, SingleBytesGiveTheTableEntries)
{
    // From 0, one byte b yields table[b].
    struct Case {
        BYTE b;
        WORD expected;
    };
    for (Case c : {Case{0, 0x0000}, Case{1, 0xC0C1}, Case{2, 0xC181}, Case{3, 0x0140}, Case{255, 0x4040}})
        EXPECT_EQ(Crc16Update(&c.b, 1, 0), c.expected) << int(c.b);
}

TEST(Crc16, UpdatingInPiecesEqualsOneRun)
{
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const WORD whole = CrcOf(text);
    // The CRC of the first 17 bytes becomes the starting value for the rest, and the result must
    // equal the CRC of the whole text.
    const WORD first = CrcOf(text.substr(0, 17));
    EXPECT_EQ(CrcOf(text.substr(17), first), whole);
}

TEST(ByteOrder, Swaps)
{
    EXPECT_EQ(SwapWord(0x1234), 0x3412);
    EXPECT_EQ(SwapWord(0x00FF), 0xFF00);

    const BYTE bytes[4] = {0x11, 0x22, 0x33, 0x44};
    DWORD v;
    // Going through memcpy makes the check independent of host byte order: the swapped value's
    // bytes in memory must come out in reverse.
    std::memcpy(&v, bytes, 4);
    const DWORD swapped = SwapDWord(v);
    BYTE out[4];
    std::memcpy(out, &swapped, 4);
    EXPECT_EQ(out[0], 0x44);
    EXPECT_EQ(out[1], 0x33);
    EXPECT_EQ(out[2], 0x22);
    EXPECT_EQ(out[3], 0x11);
    EXPECT_EQ(SwapDWord(0x12345678u), 0x78563412u);
}

#include <gtest/gtest.h>

#include "FileTextCodec.h"

TEST(FileTextToUtf8, ValidUtf8StaysAndOtherBytesAreWindows1252)
{
    struct Case {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"Ger\xC3\xA4t", "Ger\xC3\xA4t"},                 // already UTF-8 (Gerät)
        {"Ger\xE4t", "Ger\xC3\xA4t"},                     // Windows-1252 ä
        {"\x80 5", "\xE2\x82\xAC 5"},                     // euro sign
        {"\x81", "\xC2\x81"},                             // unused code keeps its value
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                 // overlong UTF-8 is not taken as UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // a surrogate neither
        {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},             // cut sequence
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FileTextToUtf8(c.bytes), c.utf8) << c.bytes;
}

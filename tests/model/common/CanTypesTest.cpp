/*
 * Checks the number reading and printing, type tables, key-line reading, path splitting, sorting
 * and normalizing helpers from CanTypes.h. Most tests walk a table of cases in a loop and attach
 * the input to each failure.
 */
#include <gtest/gtest.h>

#include "CanTypes.h"
#include "WinCrt.h"

// The cases pin down the reading rules. A leading 0 means octal, so "08" reads as 0. A minus sign
// wraps modulo 2^32, so "-2" gives 0xFFFFFFFE. Overflow saturates at 0xFFFFFFFF, leading blanks
// are skipped, and reading stops at the first character that is not a digit.
TEST(ParseNumber, ReadsTextsLikeTheEdsReaderDoes)
{
    struct Case {
        const char* text;
        DWORD expected;
    } cases[] = {
        {"0x1A", 26},           {"010", 8},          {"0", 0},
        {"$NODEID+0x180", 0},   {"12abc", 12},       {" 0x1f ", 31},
        {"08", 0},              {"-2", 0xFFFFFFFEu}, {"-1", 0xFFFFFFFFu},
        {"4294967295", 0xFFFFFFFFu}, {"4294967296", 0xFFFFFFFFu},
        {"0x0x12", 18},         {"0X12345678", 0x12345678u},
        {"0x123456789", 0xFFFFFFFFu}, {"", 0}, {"abc", 0},
        {"0xffffffff", 0xFFFFFFFFu}, {"  42", 42},
        // Without a device the node id is unknown: a node-relative text reads
        // as the number in front of it, or 0.
        {"0x180+$NODEID", 0x180}, {"$NODEID", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.expected) << '"' << c.text << '"';
}

// No fixed results are given here. Each ParseDigits result must equal wincrt::StrToUL for the same
// text and radix, so blanks, signs, stray letters and overflow behave the same in both.
TEST(ParseDigits, ReadsLikeTheGeneralNumberReading)
{
    const struct {
        const char* digits;
        unsigned radix;
    } cases[] = {
        {"", 16},         {"0", 16},          {"fFfFfFfF", 16},   {"123456789", 16}, {"0x12", 16},
        {" 12", 16},      {"12 ", 16},        {"-1", 16},         {"12g", 16},       {"7777777777", 8},
        {"37777777777", 8}, {"40000000000", 8}, {"18", 8},        {"999999999", 10}, {"4294967295", 10},
        {"4294967296", 10}, {"+5", 10},       {"1a", 10},         {"0", 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDigits(c.digits, c.radix), wincrt::StrToUL(c.digits, static_cast<int>(c.radix)))
            << '"' << c.digits << "\" radix " << c.radix;
    }
}

TEST(ParseHexWord, KeepsTheLowSixteenBits)
{
    EXPECT_EQ(ParseHexWord("1a"), 0x1A);
    EXPECT_EQ(ParseHexWord("0x1234"), 0x1234);
    // Only the low 16 bits are kept: 0x12345 becomes 0x2345.
    EXPECT_EQ(ParseHexWord("12345"), 0x2345);
    EXPECT_EQ(ParseHexWord(" ff "), 0xFF);
    EXPECT_EQ(ParseHexWord("zz"), 0);
    // strtol saturates at 0x7FFFFFFF before the low half is taken.
    EXPECT_EQ(ParseHexWord("123456789"), 0xFFFF);
}

// A radix of 16 or -16 prints with a 0x prefix, and the other radixes print without one. Negative
// values in radix 2, 8 or 16 print as their 32-bit unsigned pattern, so -8 in octal is
// 37777777770. Only radix 10 prints a minus sign.
TEST(IntToString, PrintsLikeItoaWithHexPrefix)
{
    struct Case {
        int value;
        int radix;
        const char* expected;
    } cases[] = {
        {255, 16, "0xff"}, {-1, 16, "0xffffffff"}, {-5, 10, "-5"}, {10, -16, "0xa"},
        {0, 16, "0x0"},    {8, 8, "10"},           {-8, 8, "37777777770"}, {5, 2, "101"},
        {-1, 2, "11111111111111111111111111111111"}, {123, 10, "123"}, {-2147483647 - 1, 10, "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(IntToString(c.value, c.radix), c.expected) << c.value << " r" << c.radix;
    EXPECT_EQ(DWordToString(0x80000185u, 16), "0x80000185");
    EXPECT_EQ(DWordToString(0xFFFFFFFFu, 10), "4294967295");
    EXPECT_EQ(WordToString(0xFFFF, -16), "0xffff");
}

TEST(TypeTables, DisplayNamesSizesAndLetters)
{
    EXPECT_EQ(GetObjectTypeName(7), "Var");
    EXPECT_EQ(GetObjectTypeName(0), "NULL");
    // Codes with no name, and out-of-range codes such as -1, give an empty name.
    EXPECT_EQ(GetObjectTypeName(1), "");
    EXPECT_EQ(GetObjectTypeName(-1), "");
    EXPECT_EQ(GetDataTypeName(35), "Identify");
    EXPECT_EQ(GetDataTypeName(12), "Timeofday");
    EXPECT_EQ(GetDataTypeName(0x20), "PDO_CommPar");
    for (int reserved : {14, 23, 28, 31, 36, -1}) {
        EXPECT_EQ(GetDataTypeName(reserved), "") << reserved;
        EXPECT_EQ(GetDataTypeLetter(reserved), ' ') << reserved;
    }
    // Reserved codes and some types, such as 9 and 15, report NO_BIT_SIZE instead of a width.
    EXPECT_EQ(GetDataTypeBitSize(14), NO_BIT_SIZE);
    EXPECT_EQ(GetDataTypeBitSize(23), NO_BIT_SIZE);
    EXPECT_EQ(GetDataTypeBitSize(12), 48);
    EXPECT_EQ(GetDataTypeBitSize(13), 48);
    EXPECT_EQ(GetDataTypeBitSize(1), 1);
    EXPECT_EQ(GetDataTypeBitSize(9), NO_BIT_SIZE);
    EXPECT_EQ(GetDataTypeBitSize(15), NO_BIT_SIZE);
    EXPECT_EQ(GetDataTypeBitSize(0x23), NO_BIT_SIZE);
    EXPECT_EQ(GetDataTypeLetter(1), 'B');
    EXPECT_EQ(GetDataTypeLetter(27), 'U');
    EXPECT_EQ(GetDataTypeLetter(17), 'R');
    EXPECT_EQ(GetDataTypeLetter(20), 'I');
    EXPECT_EQ(GetAccessTypeName(4), "RW Process input");
    EXPECT_EQ(GetAccessTypeName(6), "");
}

TEST(TypeTables, ValidityAndAccess)
{
    // 14 and 23 count as valid data types even though GetDataTypeName gives them no name.
    EXPECT_EQ(ValidDataType(14), 14);
    EXPECT_EQ(ValidDataType(23), 23);
    EXPECT_EQ(ValidDataType(28), -1);
    EXPECT_EQ(ValidDataType(0), -1);
    EXPECT_EQ(ValidDataType(35), 35);
    EXPECT_EQ(ValidDataType(36), -1);
    EXPECT_EQ(ValidAccessType(5), 5);
    EXPECT_EQ(ValidAccessType(6), -1);
    // Matching ignores case ("rww" gives 5), but leading blanks are not trimmed, so " RW" fails
    // with -1.
    EXPECT_EQ(ParseAccessType(" RW"), -1);
    EXPECT_EQ(ParseAccessType("rww"), 5);
    EXPECT_EQ(ParseAccessType("Const"), 3);
    EXPECT_EQ(ParseAccessType("ro"), 2);
    EXPECT_EQ(ParseAccessType(""), -1);
    EXPECT_FALSE(IsWritableAccess(4));
    EXPECT_TRUE(IsWritableAccess(5));
    EXPECT_FALSE(IsWritableAccess(-1));
    EXPECT_TRUE(IsTxMappableAccess(ACCESS_RWR));
    EXPECT_FALSE(IsTxMappableAccess(ACCESS_WO));
    EXPECT_TRUE(IsRxMappableAccess(ACCESS_RWW));
    EXPECT_FALSE(IsRxMappableAccess(ACCESS_CONST));
}

// The tested boundaries: 0x6000 to 0x61FF give class 2, 0x6200 and 0x6400 give 3, 0x6401 and
// 0x6410 give 1, 0x6411 to 0x65FF give 4, and indexes outside 0x6000 to 0x65FF give 5.
TEST(Ds401, IndexClasses)
{
    struct Case {
        WORD index;
        int cls;
    } cases[] = {{0x6400, 3}, {0x6401, 1}, {0x6410, 1}, {0x6411, 4}, {0x6600, 5}, {0x5FFF, 5},
                 {0x6000, 2}, {0x61FF, 2}, {0x6200, 3}, {0x65FF, 4}, {0x1000, 5}};
    for (const auto& c : cases) EXPECT_EQ(GetDs401IndexClass(c.index), c.cls) << std::hex << c.index;
}

TEST(KeyLines, IntAndStringValues)
{
    // A line with an empty key, or with no "=", gives the default. Otherwise the text after "=" is
    // read as a number, so "Len = 0x10" gives 16.
    EXPECT_EQ(GetIntValue("=5", 7), 7);
    EXPECT_EQ(GetIntValue("Len = 0x10", 7), 16);
    EXPECT_EQ(GetIntValue("no value", 7), 7);
    EXPECT_EQ(GetIntValue("", 7), 7);
    // Surrounding blanks and the quotes are removed, and an "=" inside the quotes stays part of
    // the value.
    EXPECT_EQ(GetStringValue("Name = \"a=b\" ", "d"), "a=b");
    EXPECT_EQ(GetStringValue("Name=plain", "d"), "plain");
    EXPECT_EQ(GetStringValue("=x", "d"), "d");
    // With only one quote the text is returned unchanged. An empty quoted pair gives an empty
    // string.
    EXPECT_EQ(ExtractQuoted("\"only one"), "\"only one");
    EXPECT_EQ(ExtractQuoted("x\"\"y"), "");
}

TEST(Paths, SplitAtLastSeparatorAndDot)
{
    std::string folder, file, name, ext;
    // The split is at the last path separator, and the folder keeps that separator.
    SplitFolderFile("C:\\eds\\dev.eds", folder, file);
    EXPECT_EQ(folder, "C:\\eds\\");
    EXPECT_EQ(file, "dev.eds");
    SplitFolderFile("dev.eds", folder, file);
    EXPECT_EQ(folder, "");
    EXPECT_EQ(file, "dev.eds");
    // A dot inside a folder name is ignored, and only the last dot of the file name starts the
    // extension.
    SplitFolderNameExt("/home/a.b/plant", folder, name, ext);
    EXPECT_EQ(folder, "/home/a.b/");
    EXPECT_EQ(name, "plant");
    EXPECT_EQ(ext, "");
    SplitFolderNameExt("/p/x.tar.gz", folder, name, ext);
    EXPECT_EQ(name, "x.tar");
    EXPECT_EQ(ext, ".gz");
}

TEST(Sorting, AscendingUnsignedWithDuplicates)
{
    // Values are ordered as unsigned numbers, so 0xFFFFFFFF ends up last and duplicates are kept.
    CDwordList l{5, 0xFFFFFFFFu, 1, 5, 0};
    SortList1(l);
    EXPECT_EQ(l, (CDwordList{0, 1, 5, 5, 0xFFFFFFFFu}));
    CWordList w{3, 0x8000, 2};
    SortList2(w);
    EXPECT_EQ(w, (CWordList{2, 3, 0x8000}));
    CWordList empty;
    SortList2(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(NormalizeString, UpperCasesAndTrimsInPlace)
{
    std::string s = "  ParameterName \t";
    // NormalizeString returns the string it was given, so calls can be chained.
    EXPECT_EQ(&NormalizeString(s), &s);
    EXPECT_EQ(s, "PARAMETERNAME");
}

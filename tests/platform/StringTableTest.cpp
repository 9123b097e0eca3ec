/*
 * Checks the string table lookup: LoadStringById returns a reference to the stored text for an id,
 * HasStringId reports whether an id exists, and AllStringIds lists the ids. Texts must match byte
 * for byte and escape sequences must arrive as real characters. Unknown ids give one shared empty
 * string. Returned references are the same object on every call, so callers can keep them.
 */
#include "StringTable.h"

#include <algorithm>

#include <gtest/gtest.h>

TEST(StringTable, TextsAreExactIncludingMisspellings)
{
    struct Case {
        UINT id;
        const char* text;
    };
    // Each text is compared byte for byte, so spacing, spelling and blanks are part of what a
    // stored text must be; id 6266 holds a single blank, so it is not empty.
    const Case cases[] = {
        {6187, "Duplicate entry #1 insection #2 ."},
        {6186, "Unknown entry #1 insection #2 ."},
        {6170, "Incorrect brackets in section #1 . "},  // trailing blank kept
        {6172, "Duplicate section #1 . "},
        {6229, "Number of RxPDOsand TxPDOs in section[DeviceInfo] is 0 but compact PDOsare defined."},
        {6231, "File #1 too big (bigger then 1Mb)"},
        {6297, "Can not connect device to inself"},
        {6299, "can not connect PDO with diff number of object"},
        {6300, "Start adresses must be dividable by 2."},
        {6418, "Pdo connected sucssessfully"},
        {6266, " "},
        {6158, "EDS\\"},
        {30002, "Can not connect PDOs with 11 and 29 bit CobID"},
        {32830, "It will delete delete group %s with all nodes\nAre you sure?"},
        {57344, "Dorvane"},
        {143, "Are you sure you want to disconnect selected PDOs with COB ID '%s'?"},
    };
    // The streamed id names the failing case, since a mismatch otherwise shows only the two texts.
    for (const Case& c : cases) EXPECT_EQ(LoadStringById(c.id), c.text) << "id " << c.id;
}

TEST(StringTable, EscapesBecomeRealCharacters)
{
    EXPECT_EQ(LoadStringById(6286), "Unable to load EDS file.\nCheck log for details.");
    const std::string& dup = LoadStringById(6422);
    ASSERT_NE(dup.find('\n'), std::string::npos);
    // No literal backslash-n pair may remain once the escape has become a newline character.
    EXPECT_EQ(dup.find("\\n"), std::string::npos);
    EXPECT_EQ(dup, "Can not create PDO with duplicate objects.\n PDO #1 device #2");
    // The document template string: seven fields, the first (window title) empty.
    const std::string& doc = LoadStringById(241);
    // Six newlines separate seven fields; the first field is empty, and the next two hold the same
    // word.
    EXPECT_EQ(std::count(doc.begin(), doc.end(), '\n'), 6);
    EXPECT_EQ(doc.substr(0, 9), "\nDVN\nDVN\n");
}

TEST(StringTable, DataExchangeMessagesCarryThePlaceholdersTheirCallersFill)
{
    EXPECT_EQ(LoadStringById(61712), "Please enter an integer.");
    EXPECT_EQ(LoadStringById(61714), "Please enter an integer between %1 and %2.");
    EXPECT_EQ(LoadStringById(61716), "Please enter no more than %1 characters.");
    EXPECT_EQ(LoadStringById(61718), "Please enter an integer between 0 and 255.");
    EXPECT_EQ(LoadStringById(61699), "Save changes to %1?");
}

TEST(StringTable, UnknownIdGivesEmptyText)
{
    // The ids cover zero, gaps between stored ids, the 16-bit maximum and the 32-bit maximum; none
    // may exist or load any text.
    for (UINT id : {0u, 1u, 6168u, 6285u, 6306u, 65535u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(HasStringId(id)) << id;
        EXPECT_TRUE(LoadStringById(id).empty()) << id;
    }
    // The empty text is one shared object, stable across calls.
    EXPECT_EQ(&LoadStringById(6168), &LoadStringById(6285));
}

TEST(StringTable, AllIdsAreListedAscendingAndLoad)
{
    const std::vector<UINT> ids = AllStringIds();
    EXPECT_GE(ids.size(), 114u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // On a sorted list, adjacent_find finds equal neighbours, so end() here means no id appears
    // twice.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    for (UINT id : ids) {
        EXPECT_TRUE(HasStringId(id)) << id;
        // Only the one-blank group comment is blank; every other text has content.
        EXPECT_FALSE(LoadStringById(id).empty()) << id;
    }
    // The same reference on every call, so callers may keep it.
    EXPECT_EQ(&LoadStringById(6188), &LoadStringById(6188));
}

// The list of section names still to be read: its order must be the plain
// byte order of the names (the sub-object sections are read, and the
// leftovers reported, in that order), also for names that agree in their
// first eight bytes or are prefixes of one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "EdsSectionNames.h"

namespace {

// The names cover prefixes, names sharing their first eight bytes, a byte above 0x7F and the empty
// name, so any ordering that is not plain byte order puts them in a different order.
const std::vector<std::string> kNames = {
    "FILEINFO",  "1000SUB10", "1000SUB1",  "1000",     "1000SUB2",      "ABCDEFGH",  "ABCDEFGHI", "ABCDEFG",
    "ABCDEFGH0", "\xC4" "X",  "A\xC4",     "AZ",       "DEVICEINFO",    "2000SUB0",  "200",       "",
    "1000SUBA",  "A B",       "A",         "1000SUB",  "MANDATORYOBJECTS"};

}  // namespace

TEST(SectionNames, KeepsByteOrderAndFindsEveryName)
{
    EdsSectionNames names;
    // Assign returns the size of the input when no name repeats.
    ASSERT_EQ(names.Assign(kNames), kNames.size());
    std::vector<std::string> sorted(kNames);
    // std::string comparison goes through char_traits<char>, which compares bytes as unsigned
    // char; this gives the reference byte order, with "\xC4X" after every ASCII name.
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(names.Count(), sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(names.NameAt(i), sorted[i]) << i;
        // Find returns the same index that NameAt uses, i.e. the position in sorted order.
        EXPECT_EQ(names.Find(sorted[i]), i) << sorted[i];
    }
    EXPECT_EQ(names.Find("ABCDEFGHJ"), EdsSectionNames::npos);
    // Neither a longer neighbour nor a strict prefix of a stored name matches.
    EXPECT_EQ(names.Find("1000SU"), EdsSectionNames::npos);
}

TEST(SectionNames, PrefixSearchSkipsReadNames)
{
    EdsSectionNames names;
    names.Assign(kNames);
    names.MarkRead("1000SUB2");
    // Marking a name that is not stored changes nothing; the unread count later drops by only one.
    names.MarkRead("NOT THERE");
    std::vector<size_t> found;
    // Fills found with the indices of unread names that start with the prefix, in byte order;
    // "1000" is too short to match, and "1000SUB2" is skipped as read.
    names.FindUnreadWithPrefix("1000SUB", found);
    std::vector<std::string> got;
    for (size_t at : found) got.push_back(names.NameAt(at));
    EXPECT_EQ(got, (std::vector<std::string>{"1000SUB", "1000SUB1", "1000SUB10", "1000SUBA"}));

    // found is replaced rather than appended: after the earlier four results it holds only
    // ABCDEFGH, ABCDEFGH0 and ABCDEFGHI.
    names.FindUnreadWithPrefix("ABCDEFGH", found);
    EXPECT_EQ(found.size(), 3u);

    const auto unread = names.UnreadMap();
    EXPECT_EQ(unread.size(), kNames.size() - 1);
    EXPECT_EQ(unread.count("1000SUB2"), 0u);
    EXPECT_FALSE(names.IsUnread("1000SUB2"));
    EXPECT_TRUE(names.IsUnread("1000SUB1"));
}

// Assign returns the file position of the first name that repeats an earlier one, or the count if
// none does. In "Z","Y","Y","Z", position 2 wins over 3; names that differ only in their tenth
// byte are not repeats.
TEST(SectionNames, ReportsTheEarliestRepetitionInFileOrder)
{
    struct Case {
        std::vector<std::string> names;
        size_t repeated;
    };
    const Case cases[] = {
        {{"A", "B", "C"}, 3},
        {{"B", "A", "B", "A"}, 2},
        {{"ABCDEFGHIJ", "X", "ABCDEFGHIK", "ABCDEFGHIJ"}, 3},
        {{"Z", "Y", "Y", "Z"}, 2},
        {{"", ""}, 1},
    };
    for (const Case& c : cases) {
        EdsSectionNames names;
        EXPECT_EQ(names.Assign(c.names), c.repeated) << c.names.front();
    }
}

// Map gives each header name with its line number as decimal text, the empty name included; Clear
// empties the map.
TEST(SectionNames, LineNumbersMapEachHeaderToItsLine)
{
    EdsLineNumbers lines;
    lines.Add("FILEINFO", 1);
    lines.Add("2000SUB10", 1234567);
    lines.Add("", 9);
    const std::map<std::string, std::string> expected = {{"FILEINFO", "1"}, {"2000SUB10", "1234567"}, {"", "9"}};
    EXPECT_EQ(lines.Map(), expected);
    lines.Clear();
    EXPECT_TRUE(lines.Map().empty());
}

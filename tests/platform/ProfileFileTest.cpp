/*
 * Tests a parser of sectioned key=value profile text and the file-reading functions built on it.
 * ProfileFile::FromText parses text directly, while ProfileFile::Open and the GetPrivateProfile
 * functions read a file through a cache of parsed files. That cache is checked against each file's
 * size and modification time and emptied by ClearCache. Lookups match section and key names
 * regardless of case or surrounding blanks, and the string and name-list functions cut their
 * results as a character buffer of the given size would. Lookups by section id, with a hint, and
 * through a ProfileKeySet are checked against the plain lookups.
 */
#include "ProfileFile.h"
#include "TestTemp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace {

// Replaces each LF with eol, so the same sample can be parsed with LF and with CR LF line ends.
std::string WithLineEnd(const std::string& text, const std::string& eol)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += eol;
        } else {
            out += c;
        }
    }
    return out;
}

// Lines before the first header belong to no section, and a later header with the same name in
// another case is merged with the first. A line without '=' is a key with no value, and ';' starts
// a comment only at the start of a line.
const char* const kSample =
    "; leading comment\n"
    "stray=before any section\n"
    "[DeviceInfo]\n"
    "VendorName = \"Acme Corp\"  \n"
    "ProductName='Single'\n"
    "Mixed=\"unbalanced'\n"
    "Inner = a \"quoted\" word\n"
    "OnlyQuote=\"\n"
    "Empty=\n"
    "Blank =   \t\n"
    "eq=a=b\n"
    "NoValueLine\n"
    "   ; indented comment=1\n"
    ";Commented=1\n"
    "Dup=first\n"
    "DUP=second\n"
    "Case=KeepsCase\n"
    "\n"
    "  [ Spaced Section ]  trailing\n"
    "k = v ; not a comment\n"
    "[deviceinfo]\n"
    "Later=merged\n"
    "Dup=third\n"
    "[Last]\n"
    "final=no newline";

TEST(ProfileFile, ValuesSectionsAndKeysUnderBothLineEnds)
{
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    // Values lose surrounding blanks and one pair of matching quotes, single or double, while
    // unbalanced or inner quotes stay; the value runs from the first '='; for a duplicated key the
    // first line wins, even across the merged [deviceinfo].
    const std::vector<Case> cases = {
        {"DEVICEINFO", "vendorname", "Acme Corp"},
        {"DeviceInfo", "ProductName", "Single"},
        {"DeviceInfo", "Mixed", "\"unbalanced'"},
        {"DeviceInfo", "Inner", "a \"quoted\" word"},
        {"DeviceInfo", "OnlyQuote", "\""},
        {"DeviceInfo", "Empty", ""},
        {"DeviceInfo", "Blank", ""},
        {"DeviceInfo", "eq", "a=b"},
        {"DeviceInfo", "NoValueLine", std::nullopt},
        {"DeviceInfo", "Commented", std::nullopt},
        {"DeviceInfo", "; indented comment", std::nullopt},
        {"DeviceInfo", "dup", "first"},
        {"DeviceInfo", "Case", "KeepsCase"},
        {"DeviceInfo", "Later", "merged"},
        {"DeviceInfo", "stray", std::nullopt},
        {" Spaced section ", " K ", "v ; not a comment"},
        {"last", "FINAL", "no newline"},
        {"Missing", "k", std::nullopt},
    };
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        const auto file = ProfileFile::FromText(WithLineEnd(kSample, eol));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.section) + "/" + c.key);
            const auto found = file->Find(c.section, c.key);
            ASSERT_EQ(found.has_value(), c.value.has_value());
            if (found) {
                EXPECT_EQ(std::string(*found), *c.value);
            }
        }
        // Keys lists every key line of the merged section in file order, with duplicates, case
        // variants and the key without value; Sections lists each header as written, trimmed and
        // without text after ']'.
        EXPECT_EQ(file->Keys("DEVICEINFO"),
                  (std::vector<std::string>{"VendorName", "ProductName", "Mixed", "Inner", "OnlyQuote", "Empty",
                                            "Blank", "eq", "NoValueLine", "Dup", "DUP", "Case", "Later", "Dup"}));
        EXPECT_EQ(file->Sections(),
                  (std::vector<std::string>{"DeviceInfo", "Spaced Section", "deviceinfo", "Last"}));
        EXPECT_TRUE(file->HasSection("spaced SECTION"));
        // stray appears only as a key before any header, never as a section.
        EXPECT_FALSE(file->HasSection("stray"));
        EXPECT_TRUE(file->Keys("Missing").empty());
    }
}

TEST(ProfileFile, AnyBytesAreAccepted)
{
    // Zero characters inside values and names, a very long line, no final newline.
    using namespace std::string_literals;
    // A zero byte is an ordinary character in names and values, and a header missing its ']' still
    // opens a section named by the rest of the line.
    const std::string text = "[S]\nA=x\0y\nB\0C=2\n"s + "Long=" + std::string(1 << 20, 'L') +
                             "\n[T\0U]\nk=1\n[Open\nq=2"s;
    const auto file = ProfileFile::FromText(text);
    auto value = [&](std::string_view section, std::string_view key) {
        const auto v = file->Find(section, key);
        return v ? std::string(*v) : "<absent>"s;
    };
    EXPECT_EQ(value("S", "A"), "x\0y"s);
    EXPECT_EQ(value("S", "B\0C"s), "2");
    EXPECT_EQ(value("S", "Long").size(), size_t{1} << 20);
    EXPECT_EQ(value("T\0U"s, "k"), "1");
    EXPECT_EQ(value("Open", "q"), "2");

    // Random bytes from the characters that matter to the syntax: no crash,
    // and every listed section and key can be looked up.
    std::mt19937 rng(12345);
    // The random texts use only syntax characters, blanks, two letters, 0xFF and a zero byte, so
    // headers, keys and quotes collide often.
    const std::string alphabet = std::string("[]=;\n\r \t'\"aB\xff", 13) + std::string(1, '\0');
    for (int round = 0; round < 300; ++round) {
        std::string bytes(rng() % 400, ' ');
        for (char& c : bytes) c = alphabet[rng() % alphabet.size()];
        const auto f = ProfileFile::FromText(bytes);
        for (const auto& s : f->Sections()) {
            EXPECT_TRUE(f->HasSection(s));
            for (const auto& k : f->Keys(s)) (void)f->Find(s, k);
        }
    }
}

TEST(ProfileFile, KeySetFindsWhatFindInFinds)
{
    // Random sections from names that differ in case, blanks, length and a
    // zero character, repeated, with and without "=", some sections long
    // enough to be indexed: one walk must give what one lookup per name does.
    using namespace std::string_literals;
    const std::vector<std::string> names = {"ObjectType", "objecttype", "OBJECTTYPE", "DataType", "LowLimit",
                                            "Count",      "count ",     "Coun",       "Counts",   "Data\0Type"s,
                                            "PDOMapping", "pdomappinG", "X",          "",         "HighLimit"};
    // The set is in the same order as asked, so a name's position in the set is its index in
    // asked, and a key outside the set has position set.Size().
    const ProfileKeySet set{"ObjectType", "DataType", "LowLimit", "Count", "PDOMapping", "HighLimit", "Missing"};
    const std::vector<std::string_view> asked = {"ObjectType", "DataType", "LowLimit", "Count",
                                                 "PDOMapping", "HighLimit", "Missing"};
    ASSERT_EQ(set.Size(), asked.size());
    std::mt19937 rng(4711);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int sections = 1 + static_cast<int>(rng() % 4);
        for (int s = 0; s < sections; ++s) {
            // Section numbers come from rng() % 3, so S3 never appears and checks a missing
            // section.
            text += "[S" + std::to_string(rng() % 3) + "]\n";
            const int lines = static_cast<int>(rng() % 40);
            for (int k = 0; k < lines; ++k) {
                text += names[rng() % names.size()];
                // About one line in five has no '=' and is a key without a value.
                if (rng() % 5 != 0) text += " = v" + std::to_string(k);
                text += "\n";
            }
        }
        const auto file = ProfileFile::FromText(text);
        for (const std::string_view section : {"S0", "S1", "S2", "S3"}) {
            const size_t id = file->SectionId(section);
            std::vector<ProfileKeyLine> lines(set.Size());
            std::vector<ProfileKeyName> all;
            // Fills lines with the first line of each set member in the section, and all with
            // every key name in order; the result must equal KeyViews and, member by member,
            // FindIn.
            file->FirstLinesIn(id, set, lines.data(), &all);
            std::vector<std::string_view> allNames;
            for (const auto& n : all) {
                allNames.push_back(n.name);
                const auto at = std::find_if(asked.begin(), asked.end(), [&](std::string_view a) {
                    return a.size() == n.name.size() &&
                           std::equal(a.begin(), a.end(), n.name.begin(), [](char x, char y) {
                               return std::toupper(static_cast<unsigned char>(x)) ==
                                      std::toupper(static_cast<unsigned char>(y));
                           });
                });
                EXPECT_EQ(n.position, static_cast<size_t>(at - asked.begin())) << n.name;
            }
            EXPECT_EQ(allNames, file->KeyViews(section)) << text;
            for (size_t i = 0; i < asked.size(); ++i) {
                const auto expected = file->FindIn(id, asked[i]);
                // A key line without a value counts as found but not as having a value, matching
                // FindIn's empty result.
                const bool got = lines[i].found && lines[i].hasValue;
                ASSERT_EQ(got, expected.has_value()) << asked[i] << " in\n" << text;
                if (got) {
                    EXPECT_EQ(lines[i].value, *expected) << asked[i] << " in\n" << text;
                }
            }
        }
    }
}

TEST(ProfileFile, SectionFoundWhateverTheHint)
{
    const auto file = ProfileFile::FromText("[A]\n[b]\nk=1\n[ab]\n[B]\n[ Cc ]\n[a]\n");
    // The hint is only a starting guess: each name, present, repeated or missing, gives the same
    // id for every hint, including kNoSection.
    for (const std::string_view name : {"A", "a", "B", "AB", "cc", " CC ", "C", "", "Missing"}) {
        const size_t expected = file->SectionId(name);
        for (size_t hint : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{4}, ProfileFile::kNoSection}) {
            EXPECT_EQ(file->SectionId(name, hint), expected) << name << " hint " << hint;
        }
    }
}

class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = ProcessTempDir() /
               (std::string("profile_files_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "device.eds").string();
    }
    void TearDown() override
    {
        // Empties the cache so no parsed file outlives the folder it came from.
        ProfileFile::ClearCache();
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& text)
    {
        // Binary mode keeps the CR LF pairs and zero bytes exactly as given.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(ProfileFiles, TextIsCutToTheBuffer)
{
    std::string value;
    for (int i = 0; i < 300; ++i) value += static_cast<char>('a' + i % 26);
    Write("[S]\r\nLong=" + value + "\r\nNul=ab" + std::string(1, '\0') + "cd\r\n");
    // A buffer of n characters returns at most n - 1 of them, leaving room for the terminator: 256
    // gives 255 of the 300, 301 gives all 300, and 0 gives nothing. The default is cut the same
    // way.
    const std::vector<std::pair<size_t, size_t>> sizes = {{0, 0}, {1, 0}, {2, 1}, {4, 3}, {256, 255},
                                                          {300, 299}, {301, 300}, {1000, 300}};
    for (const auto& [bufferSize, length] : sizes) {
        SCOPED_TRACE(bufferSize);
        EXPECT_EQ(GetPrivateProfileString("s", "LONG", "___", bufferSize, path_), value.substr(0, length));
        EXPECT_EQ(GetPrivateProfileString("s", "none", std::string(400, 'd'), bufferSize, path_),
                  std::string(bufferSize == 0 ? 0 : std::min<size_t>(400, bufferSize - 1), 'd'));
    }
    // A zero character ends the text as it would in a character buffer.
    EXPECT_EQ(GetPrivateProfileString("S", "Nul", "", 256, path_), "ab");
}

TEST_F(ProfileFiles, DefaultsForWhatIsAbsent)
{
    Write("[S]\nKey=value\nNoValue\n");
    const std::string missing = (dir_ / "nope.eds").string();
    struct Case {
        const char* section;
        const char* key;
        std::string path;
        const char* def;
        const char* expected;
    };
    // The default answers for a missing key, section or file, for a key with no value, for a
    // folder and for an empty path; trailing blanks of the default are removed, so "pad \t " gives
    // "pad".
    const std::vector<Case> cases = {
        {"S", "key", path_, "___", "value"},
        {"S", "other", path_, "___", "___"},
        {"T", "key", path_, "___", "___"},
        {"S", "key", missing, "___", "___"},
        {"S", "NoValue", path_, "dflt", "dflt"},
        {"S", "other", path_, "pad \t ", "pad"},
        {"S", "key", dir_.string(), "dir", "dir"},
        {"S", "key", "", "empty path", "empty path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " in " + c.path);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, 256, c.path), c.expected);
    }
    // Open returns an object even for a missing file, and Exists tells the two cases apart.
    EXPECT_FALSE(ProfileFile::Open(missing)->Exists());
    EXPECT_TRUE(ProfileFile::Open(path_)->Exists());
}

TEST_F(ProfileFiles, IntegerRead)
{
    Write("[N]\nPlain=12\nSigned= -7x\nWord=abc\nEmpty=\nHex=0x10\nQuoted='42'\nNoValue\n"
          "Plus=+5\nWrap=4294967297\n");
    // The value is read as a decimal number from its start, after quotes are removed: " -7x" gives
    // -7, "0x10" stops at the x and gives 0, "abc" gives 0, and 4294967297 = 2^32 + 1 wraps to 1.
    // Among these, only an empty or absent value gives the default 99.
    const std::vector<std::pair<const char*, int>> cases = {
        {"Plain", 12}, {"Signed", -7}, {"Word", 0},   {"Empty", 99}, {"Hex", 0},
        {"Quoted", 42}, {"NoValue", 99}, {"Absent", 99}, {"Plus", 5},  {"Wrap", 1},
    };
    for (const auto& [key, expected] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(GetPrivateProfileInt("n", key, 99, path_), expected);
    }
}

TEST_F(ProfileFiles, NameListsAreCutLikeTheBuffer)
{
    Write("[K]\nAlpha=1\nBeta\nGamma=3\nbeta=4\n[Second]\n[K]\nDelta=5\n");
    using Names = std::vector<std::string>;
    // Key names include the line without a value, both spellings of beta and Delta from the second
    // [K]; section names keep each header, so K appears twice.
    EXPECT_EQ(GetPrivateProfileKeyNames("k", 16384, path_), (Names{"Alpha", "Beta", "Gamma", "beta", "Delta"}));
    EXPECT_EQ(GetPrivateProfileSectionNames(16384, path_), (Names{"K", "Second", "K"}));
    EXPECT_TRUE(GetPrivateProfileKeyNames("none", 16384, path_).empty());
    EXPECT_TRUE(GetPrivateProfileKeyNames("K", 16384, (dir_ / "none.eds").string()).empty());

    // "K\0Second\0K\0\0" needs 12 characters; shorter buffers keep size - 2
    // characters of it, the last name possibly cut, then two zeros.
    const std::vector<std::pair<size_t, Names>> cases = {
        {12, {"K", "Second", "K"}}, {11, {"K", "Second"}}, {10, {"K", "Second"}}, {9, {"K", "Secon"}},
        {8, {"K", "Seco"}},         {5, {"K", "S"}},       {4, {"K"}},            {3, {"K"}},
        {2, {}},                    {1, {}},               {0, {}},
    };
    // Size 9 keeps 7 characters, K\0Secon, so the second name is cut to Secon; size 4 keeps K\0,
    // and size 2 keeps nothing.
    for (const auto& [size, names] : cases) {
        SCOPED_TRACE(size);
        EXPECT_EQ(GetPrivateProfileSectionNames(size, path_), names);
    }
}

TEST_F(ProfileFiles, ChangedFileIsReadAgain)
{
    Write("[S]\nK=one\n");
    // Open hands out the same cached object while the file is unchanged; a change in size, or in
    // modification time at the same size, makes the next read parse the file again.
    const auto first = ProfileFile::Open(path_);
    EXPECT_EQ(ProfileFile::Open(path_), first);  // served from the cache
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", 64, path_), "one");

    // Other size, same second: still seen.
    Write("[S]\nK=three\n");
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", 64, path_), "three");

    // Same size: the modification time tells.
    const auto stamp = std::filesystem::last_write_time(path_);
    // three, seven and eight all have five characters, so from here on only the time can reveal a
    // change.
    Write("[S]\nK=seven\n");
    std::filesystem::last_write_time(path_, stamp + std::chrono::seconds(2));
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", 64, path_), "seven");

    // Same size and time: only dropping the cache shows it.
    Write("[S]\nK=eight\n");
    std::filesystem::last_write_time(path_, stamp + std::chrono::seconds(2));
    // Size and time match the cached entry, so the old value is still served.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", 64, path_), "seven");
    ProfileFile::ClearCache();
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", 64, path_), "eight");

    std::filesystem::remove(path_);
    // Once the file is gone the default answers, not the cached value.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "gone", 64, path_), "gone");
}

TEST_F(ProfileFiles, ReadsFromSeveralThreads)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {  // more files than the cache keeps
        paths.push_back((dir_ / ("f" + std::to_string(i) + ".eds")).string());
        // The temporary stream is closed at the end of the statement, before any thread reads the
        // file.
        std::ofstream(paths.back()) << "[S]\nN=" << i << "\n";
    }
    std::vector<std::thread> threads;
    // Each thread counts in its own slot, so the counts need no lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // Threads start at different files and step by 7, so they keep reading files that
                // other threads are loading at the same time.
                const int i = (round * 7 + t) % 40;
                if (GetPrivateProfileInt("S", "N", -1, paths[i]) != i) ++failures[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(ProfileFileCorpus, MixedLineEndsInARealFile)
{
    const std::string path = std::string(DORVANE_CORPUS_DIR) + "/eds/python_canopen/sender.eds";
    // Skips when the corpus is absent; the file's mixed CR LF and LF lines must not change the
    // values read.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus not present";
    // The file starts with CR LF lines and continues with LF lines.
    EXPECT_EQ(GetPrivateProfileString("FILEINFO", "createdby", "___", 256, path), "Christian Sandberg");
    EXPECT_EQ(GetPrivateProfileString("1A00SUB1", "DefaultValue", "___", 256, path), "0x60410010");
    // The section [1A00] is found by the lower-case name 1a00, and the value is read as an
    // integer.
    EXPECT_EQ(GetPrivateProfileInt("1a00", "SubNumber", -1, path), 5);
}

}  // namespace

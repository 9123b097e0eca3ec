// Reading EDS keys: number and text forms, the "0x" section form, the entry
// policies with their log lines, and the bookkeeping of a section's keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CanException.h"
#include "EdsIni.h"
#include "LogCapture.h"
#include "ProfileFile.h"
#include "ScriptedMessageBox.h"
#include "TestTemp.h"

namespace {

std::string KeysFile() { return std::string(DORVANE_FIXTURES_DIR) + "/dict/keys.eds"; }

// Runs body and returns the code of the CCanException it throws, 0 when it
// throws none.
template <typename Body>
int ThrownCode(Body body)
{
    try {
        body();
    } catch (const CCanException& e) {
        return e.GetCode();
    }
    return 0;
}

struct IntCase {
    const char* section;
    int expected;
};

class ReadIniIntValues : public ::testing::TestWithParam<IntCase> {};

// Every row reads SubNumber with default 77 under ENTRY_NONE, so any value that cannot be read
// shows as 77, and the empty log confirms that ENTRY_NONE never logs.
TEST_P(ReadIniIntValues, ReadsNumberTextsAndFallsBackToDefault)
{
    const IntCase& c = GetParam();
    LogCapture log;
    EXPECT_EQ(ReadIniInt(c.section, "SubNumber", 77, KeysFile(), nullptr, ENTRY_NONE), c.expected);
    EXPECT_TRUE(log.Messages().empty());
}

// The trailing comments give the raw fixture value. "012" gives 10, so a leading zero selects
// octal. "0X12345678901" is longer than IsOctalText accepts, and a decimal read stops at the X,
// giving 0. An empty value and the "___" marker fall back to 77 just like a missing key or
// section.
INSTANTIATE_TEST_SUITE_P(Values, ReadIniIntValues,
                         ::testing::Values(IntCase{"Hex", 10},        // 0x0A
                                           IntCase{"HexUpper", 16},   // 0X10
                                           IntCase{"Octal", 10},      // 012
                                           IntCase{"Decimal", 12},    // 12
                                           IntCase{"Empty", 77},      // empty value
                                           IntCase{"Zero", 0},        // 0
                                           IntCase{"TooLong", 0},     // 0X12345678901: decimal read
                                           IntCase{"Marker", 77},     // ___ counts as absent
                                           IntCase{"Negative", -5},   // -5
                                           IntCase{"Missing", 77},    // no such key
                                           IntCase{"NoSection", 77}));

// "0x1000" and "1000" reach the same section, and the key name matches whatever its case; the
// sub-index form "0x1018SUB1" likewise loses only its "0x".
TEST(ReadIniInt, SectionInProgramFormLosesItsPrefix)
{
    EXPECT_EQ(ReadIniInt("0x1000", "DataType", -1, KeysFile(), nullptr, ENTRY_NONE), 7);
    EXPECT_EQ(ReadIniInt("1000", "datatype", -1, KeysFile(), nullptr, ENTRY_NONE), 7);
    EXPECT_EQ(ReadIniString("0x1018SUB1", "ParameterName", "", 255, KeysFile(), nullptr, ENTRY_NONE), "Vendor-ID");
}

// ENTRY_REQUIRED on a missing key both logs and throws 502. The row names the key upper-cased and
// the section without "0x", carries the file path, and has a single blank as its line column.
TEST(ReadIniInt, RequiredKeyMissingIsLoggedAndRejected)
{
    LogCapture log;
    EXPECT_EQ(ThrownCode([] { ReadIniInt("0x1000", "PDOMapping", 0, KeysFile(), nullptr, ENTRY_REQUIRED); }), 502);
    const auto rows = log.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].record.message, "Entry PDOMAPPING in section 1000 not found.");
    EXPECT_EQ(rows[0].record.file, KeysFile());
    EXPECT_EQ(rows[0].record.line, " ");
}

// The "___" value in section Marker is handled exactly like an absent key, so the required policy
// rejects it with the not-found text.
TEST(ReadIniInt, AbsentMarkerCountsAsMissingKey)
{
    LogCapture log;
    EXPECT_EQ(ThrownCode([] { ReadIniInt("Marker", "SubNumber", 3, KeysFile(), nullptr, ENTRY_REQUIRED); }), 502);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Entry SUBNUMBER in section Marker not found."});
}

// ENTRY_OPTIONAL logs the same not-found row as ENTRY_REQUIRED but throws nothing, and the read
// returns the default 9.
TEST(ReadIniInt, OptionalKeyMissingIsLoggedAndReadingGoesOn)
{
    LogCapture log;
    int value = 0;
    EXPECT_EQ(ThrownCode([&] { value = ReadIniInt("Missing", "SubNumber", 9, KeysFile(), nullptr, ENTRY_OPTIONAL); }), 0);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Entry SUBNUMBER in section Missing not found."});
}

// ENTRY_FORBIDDEN inverts the check: ObjectType exists in section 1000, so the read is rejected
// with 502 and an "is not allowed" row.
TEST(ReadIniInt, ForbiddenKeyPresentIsLoggedAndRejected)
{
    LogCapture log;
    EXPECT_EQ(ThrownCode([] { ReadIniInt("0x1000", "ObjectType", 0, KeysFile(), nullptr, ENTRY_FORBIDDEN); }), 502);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Entry OBJECTTYPE in section 1000 is not allowed."});
}

// found is passed straight to CheckIniEntry; message is the one row expected, and throws says
// whether 502 must come back.
struct PolicyCase {
    int policy;
    BOOL found;
    const char* message;  // nullptr: nothing logged
    bool throws;
};

class CheckIniEntryPolicies : public ::testing::TestWithParam<PolicyCase> {};

// CheckIniEntry gets the section and key already in their logged form; the path only has to
// reappear in the row's file column.
TEST_P(CheckIniEntryPolicies, LogAndRejectByPolicy)
{
    const PolicyCase& c = GetParam();
    LogCapture log;
    const int code = ThrownCode([&] { CheckIniEntry(c.policy, c.found, "1000", "PDOMAPPING", "/eds/io.eds"); });
    EXPECT_EQ(code, c.throws ? 502 : 0);
    const auto rows = log.Rows();
    if (c.message == nullptr) {
        EXPECT_TRUE(rows.empty());
        return;
    }
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].record.message, c.message);
    EXPECT_EQ(rows[0].record.file, "/eds/io.eds");
    EXPECT_EQ(rows[0].record.line, " ");
}

// The eight rows give each policy with the key found and absent. Only FORBIDDEN with the key found
// and REQUIRED with it absent throw, and OPTIONAL with it absent logs without throwing.
INSTANTIATE_TEST_SUITE_P(
    Policies, CheckIniEntryPolicies,
    ::testing::Values(PolicyCase{ENTRY_FORBIDDEN, TRUE, "Entry PDOMAPPING in section 1000 is not allowed.", true},
                      PolicyCase{ENTRY_FORBIDDEN, FALSE, nullptr, false},
                      PolicyCase{ENTRY_REQUIRED, FALSE, "Entry PDOMAPPING in section 1000 not found.", true},
                      PolicyCase{ENTRY_REQUIRED, TRUE, nullptr, false},
                      PolicyCase{ENTRY_OPTIONAL, FALSE, "Entry PDOMAPPING in section 1000 not found.", false},
                      PolicyCase{ENTRY_OPTIONAL, TRUE, nullptr, false},
                      PolicyCase{ENTRY_NONE, FALSE, nullptr, false},
                      PolicyCase{ENTRY_NONE, TRUE, nullptr, false}));

// The length argument caps the returned text: "Long" cut at 5 gives "abcde", while the 3-character
// "3.0" stays whole at a limit of 3. The "___" marker returns the default, as an absent key does.
TEST(ReadIniString, KeepsAtMostTheRequestedCharacters)
{
    const std::string file = KeysFile();
    EXPECT_EQ(ReadIniString("Texts", "Long", "", 5, file, nullptr, ENTRY_NONE), "abcde");
    EXPECT_EQ(ReadIniString("Texts", "Long", "", 255, file, nullptr, ENTRY_NONE), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(ReadIniString("Texts", "Short", "", 3, file, nullptr, ENTRY_NONE), "3.0");
    EXPECT_EQ(ReadIniString("Texts", "Quoted", "", 255, file, nullptr, ENTRY_NONE), "quoted text");
    EXPECT_EQ(ReadIniString("Texts", "Absent", "3.0", 3, file, nullptr, ENTRY_NONE), "3.0");
    EXPECT_EQ(ReadIniString("Texts", "MarkerText", "dflt", 255, file, nullptr, ENTRY_NONE), "dflt");
}

// A 300-character value is written and read with a limit of 1000, yet only 255 characters come
// back, so a larger limit never lifts that cap.
TEST(ReadIniString, ValueBufferHoldsAtMost255Characters)
{
    const std::string path = (ProcessTempDir() / "long_value.eds").string();
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "[S]\nK=%s\n", std::string(300, 'x').c_str());
        std::fclose(f);
    }
    EXPECT_EQ(ReadIniString("S", "K", "", 1000, path, nullptr, ENTRY_NONE), std::string(255, 'x'));
    std::remove(path.c_str());
}

// ReadSectionKeys replaces the list's earlier contents (STALE is gone) with the upper-cased key
// names of section 1000. Each successful read that is passed the list then strikes its key,
// whatever case the key was given in. After ObjectType and ParameterName only DATATYPE is left,
// and reading an absent key strikes nothing.
TEST(ReadSectionKeys, KeyListIsStruckByTheReaders)
{
    const std::string file = KeysFile();
    EdsKeyList keys{{"STALE", "STALE"}};
    ReadSectionKeys("1000", &keys, file);
    EXPECT_EQ(keys, (EdsKeyList{{"DATATYPE", "DATATYPE"}, {"OBJECTTYPE", "OBJECTTYPE"}, {"PARAMETERNAME", "PARAMETERNAME"}}));

    ReadIniInt("0x1000", "ObjectType", 0, file, &keys, ENTRY_NONE);
    ReadIniString("0x1000", "parametername", "", 255, file, &keys, ENTRY_NONE);
    ReadIniInt("0x1000", "NotThere", 0, file, &keys, ENTRY_NONE);
    EXPECT_EQ(keys, (EdsKeyList{{"DATATYPE", "DATATYPE"}}));
}

TEST(ReadSectionKeys, NamesAreNormalised)
{
    EdsKeyList keys;
    ReadSectionKeys("several", &keys, KeysFile());
    EXPECT_EQ(keys, (EdsKeyList{{"ALPHA", "ALPHA"}, {"BETA", "BETA"}, {"GAMMA", "GAMMA"}}));
}

// Unlike the readers, ReadSectionKeys does not strip "0x", so "0x1000" matches no section and the
// list ends empty, the stale entry included.
TEST(ReadSectionKeys, SectionNameIsUsedAsPassed)
{
    EdsKeyList keys{{"STALE", "STALE"}};
    ReadSectionKeys("0x1000", &keys, KeysFile());
    EXPECT_TRUE(keys.empty());
}

// Two spellings of ParameterName that differ only in case count as a duplicate: 502, and one row
// naming the key upper-cased with the file path.
TEST(ReadSectionKeys, DuplicateKeyInAnyCaseIsRejected)
{
    LogCapture log;
    EdsKeyList keys;
    EXPECT_EQ(ThrownCode([&] { ReadSectionKeys("Duplicates", &keys, KeysFile()); }), 502);
    const auto rows = log.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].record.message, "Duplicate entry PARAMETERNAME insection Duplicates .");
    EXPECT_EQ(rows[0].record.file, KeysFile());
}

TEST(ReadSectionKeys, LongObjectListIsReadWholeWithoutFalseDuplicates)
{
    // 5000 numbered keys need far more than 16 KiB of names; a cut list would
    // end in a shortened name such as "34" that passes for a duplicate.
    const std::string path = (ProcessTempDir() / "long_object_list.eds").string();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("[OptionalObjects]\nSupportedObjects=5000\n", f);
        // Each line is a numbered key such as "1=0x2001"; with SupportedObjects that makes 5001
        // keys, which the size check below expects.
        for (int i = 1; i <= 5000; ++i) std::fprintf(f, "%d=0x%04X\n", i, 0x2000 + i);
        std::fclose(f);
    }
    LogCapture log;
    EdsKeyList keys;
    // The whole list must be read with neither a throw nor a log row.
    EXPECT_EQ(ThrownCode([&] { ReadSectionKeys("OptionalObjects", &keys, path); }), 0);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(keys.size(), 5001u);
    EXPECT_EQ(keys.count("5000"), 1u);
    std::remove(path.c_str());
}

TEST(ReadSectionKeys, FirstNameRepeatedInFileOrderIsReported)
{
    // "B" repeats before "A" does, though "A" sorts first; with more than a
    // handful of keys the names are compared sorted.
    std::string filler;
    for (int i = 0; i < 40; ++i) filler += "K" + std::to_string(i) + "=1\n";
    const struct {
        const char* what;
        std::string body;
    } cases[] = {{"few keys", "B=1\nA=1\nx=1\nb=2\na=2\n"}, {"many keys", filler + "B=1\nA=1\nx=1\n b =2\na=2\n"}};
    const std::string path = (ProcessTempDir() / "repeated_in_order.eds").string();
    for (const auto& c : cases) {
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(("[List]\n" + c.body).c_str(), f);
            std::fclose(f);
        }
        // The file is rewritten under the same path for each case, so the profile reader's cache
        // must be cleared or the second case would read the first case's text.
        ProfileFile::ClearCache();
        // Both ReadSectionKeys and ReadSortedSectionKeys must stop at the same first repeated
        // name, "B".
        for (const bool sorted : {false, true}) {
            LogCapture log;
            EdsKeyList keys;
            const int code = ThrownCode([&] {
                if (sorted) {
                    ReadSortedSectionKeys("List", path);
                } else {
                    ReadSectionKeys("List", &keys, path);
                }
            });
            EXPECT_EQ(code, 502) << c.what << (sorted ? " sorted" : "");
            EXPECT_EQ(log.Messages(), std::vector<std::string>{"Duplicate entry B insection List ."})
                << c.what << (sorted ? " sorted" : "");
        }
    }
    // Clearing again keeps this deleted file's cached text out of later tests.
    ProfileFile::ClearCache();
    std::remove(path.c_str());
}

// For every section, including the "0x" form and a missing one, ReadSortedSectionKeys must return
// exactly the names of the list ReadSectionKeys fills, in that list's iteration order.
TEST(ReadSortedSectionKeys, NamesOfTheKeyListInItsOrder)
{
    for (const char* section : {"Several", "1000", "Texts", "0x1000", "Missing"}) {
        EdsKeyList keys;
        ReadSectionKeys(section, &keys, KeysFile());
        std::vector<std::string> expected;
        for (const auto& [name, value] : keys) expected.push_back(name);
        EXPECT_EQ(ReadSortedSectionKeys(section, KeysFile()), expected) << section;
    }
}

// With a null list, the Duplicates section, which otherwise throws, gives neither a throw nor a
// row, so the section is not examined at all.
TEST(ReadSectionKeys, WithoutListNothingIsRead)
{
    LogCapture log;
    EXPECT_EQ(ThrownCode([] { ReadSectionKeys("Duplicates", nullptr, KeysFile()); }), 0);
    EXPECT_TRUE(log.Messages().empty());
}

// " 0x1A " passes even though it starts with a blank and contains hex letters, so the check looks
// only at a leading zero after blanks and at the length: eleven zeros pass, twelve fail, and empty
// text or the marker fails.
TEST(IsOctalText, StartsWithZeroAndHasAtMostElevenCharacters)
{
    const struct {
        const char* text;
        BOOL expected;
    } cases[] = {
        {"0", TRUE},           {"012", TRUE},           {" 0x1A ", TRUE},     {"00000000000", TRUE},
        {"000000000000", FALSE}, {"0X12345678901", FALSE}, {"12", FALSE},     {"", FALSE},
        {"___", FALSE},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOctalText(c.text), c.expected) << '"' << c.text << '"';
}

// ThrowCanException keeps only the code. Text and extra are dropped, giving an empty text and an
// extra of -1, the same extra a default-constructed exception carries.
TEST(CanException, ThrownWithCodeOnly)
{
    try {
        ThrowCanException(501, "ignored", 42);
        FAIL() << "nothing thrown";
    } catch (const CCanException& e) {
        EXPECT_EQ(e.GetCode(), 501);
        EXPECT_EQ(e.GetText(), "");
        EXPECT_EQ(e.GetExtra(), -1);
    }
    const CCanException created;
    EXPECT_EQ(created.GetCode(), 0);
    EXPECT_EQ(created.GetExtra(), -1);
}

// ScriptedMessageBox answers IDOK and records each box shown. With code 0 and id 0 nothing is
// shown and IDCANCEL is returned. With code 0 the text of the passed id 6188 is shown in the given
// style. With code 6187 that code's text is shown in place of id 6188.
TEST(CanException, ReportErrorShowsTheTextOfItsCode)
{
    ScriptedMessageBox box{IDOK};
    EXPECT_EQ(CCanException().ReportError(MB_OK, 0), IDCANCEL);
    EXPECT_TRUE(box.shown.empty());

    EXPECT_EQ(CCanException(0, "", -1).ReportError(MB_ICONEXCLAMATION, 6188), IDOK);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Entry #1 in section #2 not found.");
    EXPECT_EQ(box.shown[0].style, MB_ICONEXCLAMATION);

    CCanException(6187, "", -1).ReportError(MB_OK, 6188);
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1].text, "Duplicate entry #1 insection #2 .");
}

}  // namespace

/*
 * Checks the dialog data-exchange layer against a plain field map. ParseDialogInt, ParseDialogUInt
 * and DialogTextLength turn control text into values and lengths, and CDataExchange moves values
 * between variables and a DialogFieldMap in either direction. Built with false it loads, writing
 * each variable into texts, checks, selections and limits without checking anything. Built with
 * true it saves: each field is parsed in call order and the first failure shows one message
 * through the ScriptedMessageBox in scope and records the field and message id. After that, later
 * calls neither take values nor show messages, so a rule has to be called right after the field it
 * guards.
 */
#include <gtest/gtest.h>

#include "DataExchange.h"
#include "ScriptedMessageBox.h"

namespace {

// One row of the integer table: the input text, whether it must parse, and the value expected when
// it does.
struct IntCase {
    const char* text;
    bool ok;
    int value;
};

TEST(DataExchangeParse, IntegerTextsAsTheDialogsTakeThem)
{
    // Blanks and tabs around the number are trimmed and one leading sign is taken, while a leading
    // zero still reads as decimal ("020" is 20). The minimum is written -2147483647 - 1 because
    // the literal 2147483648 does not fit an int, so a plain -2147483648 would not be an int
    // constant. Values outside the int range, hexadecimal, inner blanks, fractions and a doubled
    // sign give no value.
    const IntCase cases[] = {
        {"16", true, 16},          {" 16 ", true, 16},         {"\t-42\t", true, -42},
        {"+7", true, 7},           {"020", true, 20},          {"-0", true, 0},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},  {"99999999999999999999", false, 0},
        {"", false, 0},            {"   ", false, 0},          {"-", false, 0},
        {"0x10", false, 0},        {"1 2", false, 0},          {"12a", false, 0},
        {"1.5", false, 0},         {"--1", false, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseDialogInt(c.text);
        EXPECT_EQ(parsed.has_value(), c.ok) << '"' << c.text << '"';
        // The value is compared only when parsing was expected and happened, so a wrong has_value
        // is reported once and an empty optional is never dereferenced.
        if (c.ok && parsed) {
            EXPECT_EQ(*parsed, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(DataExchangeParse, UnsignedTextsTakeNoSignAndAll32Bits)
{
    // ParseDialogUInt covers the whole 0 to 4294967295 range but takes no sign at all, not even
    // the plus that ParseDialogInt accepts.
    EXPECT_EQ(ParseDialogUInt(" 4294967295 "), 4294967295u);
    EXPECT_FALSE(ParseDialogUInt("4294967296"));
    EXPECT_FALSE(ParseDialogUInt("-1"));
    EXPECT_FALSE(ParseDialogUInt("+1"));
    EXPECT_FALSE(ParseDialogUInt(""));
}

TEST(DataExchangeParse, TextLengthCountsWhatTheUserSees)
{
    // A complete multi-byte sequence counts as one character; bytes that form no complete sequence
    // count one each.
    EXPECT_EQ(DialogTextLength("abc"), 3u);
    EXPECT_EQ(DialogTextLength("\xC3\xA4" "b"), 2u);      // UTF-8 a-umlaut is one character
    EXPECT_EQ(DialogTextLength("\xE4" "b"), 2u);          // Windows-1252 byte: one each
    EXPECT_EQ(DialogTextLength("\xC3"), 1u);              // cut sequence: bytes
}

TEST(DataExchange, LoadWritesEveryValueIntoItsControl)
{
    DialogFieldMap fields;
    // false selects loading: values flow from the variables into the field map and no rule is
    // enforced.
    CDataExchange dx(fields, false);
    std::string name = "Motor";
    int slot = -3;
    UINT cobId = 0x80000180u;
    BYTE delay = 200;
    int check = 1, sel = 2;
    dx.Text(1, name);
    dx.MaxChars(name, 3);  // a longer stored text is shown whole
    dx.Text(2, slot);
    dx.MinMax(slot, 1, 32);  // never checked on the way in
    dx.Text(3, cobId);
    dx.Text(4, delay);
    dx.Check(5, check);
    dx.CBIndex(6, sel);
    EXPECT_FALSE(dx.Failed());
    EXPECT_EQ(fields.texts[1], "Motor");
    EXPECT_EQ(fields.limits[1], 3);
    EXPECT_EQ(fields.texts[2], "-3");
    // 0x80000180 is 2147483648 + 384, so the unsigned value appears as 2147484032 rather than as a
    // negative int.
    EXPECT_EQ(fields.texts[3], "2147484032");
    EXPECT_EQ(fields.texts[4], "200");
    EXPECT_EQ(fields.checks[5], 1);
    EXPECT_EQ(fields.selections[6], 2);
}

// One failing field each: the message, its text and the field named for the focus.
struct FailCase {
    const char* what;
    int field;         // field that holds the bad text
    const char* text;
    UINT messageId;
    const char* message;
};

TEST(DataExchange, SaveRefusesWithTheStandardMessages)
{
    // Fields 10 to 14 are exchanged in order, and each case spoils exactly one of them. A BYTE
    // field reports 61718 even for text that is no number, where the int field gives 61712. Range
    // messages quote the MinMax bounds, and MaxChars counts 11 characters against a limit of 10.
    const FailCase cases[] = {
        {"not a number", 10, "abc", 61712, "Please enter an integer."},
        {"empty", 10, "", 61712, "Please enter an integer."},
        {"below range", 10, "0", 61714, "Please enter an integer between 1 and 32."},
        {"above range", 10, "33", 61714, "Please enter an integer between 1 and 32."},
        {"unsigned range", 11, "70000", 61714, "Please enter an integer between 0 and 65535."},
        {"byte too big", 12, "256", 61718, "Please enter an integer between 0 and 255."},
        {"byte negative", 12, "-1", 61718, "Please enter an integer between 0 and 255."},
        {"byte not a number", 12, "x", 61718, "Please enter an integer between 0 and 255."},
        {"text too long", 13, "12345678901", 61716, "Please enter no more than 10 characters."},
    };
    for (const auto& c : cases) {
        DialogFieldMap fields;
        // Every field starts with text that passes its rules, so only the replaced field can fail.
        fields.texts = {{10, "5"}, {11, "1"}, {12, "3"}, {13, "405"}, {14, "9"}};
        fields.texts[c.field] = c.text;
        ScriptedMessageBox box;
        CDataExchange dx(fields, true);
        int slot = -1, last = -1;
        UINT time = 0;
        BYTE delay = 0;
        std::string profile;
        dx.Text(10, slot);
        dx.MinMax(slot, 1, 32);
        dx.Text(11, time);
        dx.MinMax(time, 0u, 65535u);
        dx.Text(12, delay);
        dx.Text(13, profile);
        dx.MaxChars(profile, 10);
        dx.Text(14, last);
        EXPECT_TRUE(dx.Failed()) << c.what;
        EXPECT_EQ(dx.FailedField(), c.field) << c.what;
        EXPECT_EQ(dx.FailedMessageId(), c.messageId) << c.what;
        // Exactly one message, because the fields after the failing one add none of their own.
        ASSERT_EQ(box.shown.size(), 1u) << c.what;
        EXPECT_EQ(box.shown[0].text, c.message) << c.what;
        EXPECT_EQ(box.shown[0].style, MB_OK | MB_ICONEXCLAMATION) << c.what;
        // Fields after the failing one are not taken.
        EXPECT_EQ(last, -1) << c.what;
    }
}

TEST(DataExchange, SaveTakesEveryFieldWhenAllAreGood)
{
    DialogFieldMap fields;
    // " 12 " is trimmed to 12, and "Pump \xE4" counts as six characters, which exactly meets
    // MaxChars 6.
    fields.texts = {{1, " 12 "}, {2, "Pump \xE4"}, {3, "255"}};
    fields.checks = {{4, 1}};
    fields.selections = {{5, 3}};
    ScriptedMessageBox box;
    CDataExchange dx(fields, true);
    int slot = 0, check = 0, sel = -1;
    std::string name;
    BYTE b = 0;
    dx.Text(1, slot);
    dx.MinMax(slot, 1, 32);
    dx.Text(2, name);
    dx.MaxChars(name, 6);
    dx.Text(3, b);
    dx.Check(4, check);
    dx.CBIndex(5, sel);
    EXPECT_FALSE(dx.Failed());
    EXPECT_EQ(dx.FailedField(), -1);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(slot, 12);
    EXPECT_EQ(name, "Pump \xE4");  // bytes kept as they were
    EXPECT_EQ(b, 255);
    EXPECT_EQ(check, 1);
    EXPECT_EQ(sel, 3);
}

TEST(DataExchange, AFailedFieldKeepsItsOldValueAndLaterRulesStaySilent)
{
    DialogFieldMap fields;
    // "0x10" is refused because hexadecimal is not taken, so addr keeps 16 and the MinMax after it
    // stays silent.
    fields.texts = {{1, "0x10"}, {2, "abc"}};
    ScriptedMessageBox box;
    CDataExchange dx(fields, true);
    int addr = 16, other = 7;
    dx.Text(1, addr);
    dx.MinMax(addr, 0, 1023);
    dx.Text(2, other);
    // Called after the first failure, this Fail adds no message and leaves FailedField at 1.
    dx.Fail(6300, "own message", MB_ICONHAND);
    EXPECT_EQ(addr, 16);
    EXPECT_EQ(other, 7);
    EXPECT_EQ(dx.FailedField(), 1);
    EXPECT_EQ(box.shown.size(), 1u);
}

TEST(DataExchange, DialogsOwnRuleNamesTheLastField)
{
    DialogFieldMap fields;
    fields.texts = {{1, "a"}, {2, ""}};
    ScriptedMessageBox box;
    CDataExchange dx(fields, true);
    std::string description, name;
    dx.Text(1, description);
    dx.Text(2, name);
    // Fail takes no field, so it names the field of the last Text call (2) for the focus, and its
    // style reaches the message box as given, with no MB_OK added.
    if (name.empty()) dx.Fail(6267, "empty name", MB_ICONEXCLAMATION);
    EXPECT_EQ(dx.FailedField(), 2);
    EXPECT_EQ(dx.FailedMessageId(), 6267u);
    EXPECT_EQ(dx.FailedMessage(), "empty name");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].style, MB_ICONEXCLAMATION);
}

}  // namespace

/*
 * Checks the logic behind the object dictionary page and the object attributes form without any
 * window. DictionaryPageState is bound to one device. Select takes a tree item (root flag, key,
 * has-children flag) and fills description, valueText and the button enable flags; OnFormat
 * renders the value again. OnChange must come before Commit, which checks typed text and writes it
 * into the selected entry. ObjectAttributesForm moves an entry's attributes through CDataExchange
 * into a DialogFieldMap and back, and only WriteBack changes the entry. Formatting, value
 * validation, group lookup and the attribute-code tables are also checked as free functions.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CanDevice.h"
#include "CanGroup.h"
#include "CanOpen3Model.h"
#include "DataExchange.h"
#include "DictionaryPage.h"
#include "ObjDictNode.h"
#include "ObjectAttributes.h"
#include "SampleNetwork.h"
#include "ScriptedMessageBox.h"

namespace {

TEST(DictionaryPage, ValueFormats)
{
    struct Case {
        int value;
        const char* hex;
        const char* dec;
        const char* oct;
    };
    // Hex is upper case with 0x and no padding, and octal has a leading 0, so zero becomes "00".
    // -1 appears as its 32-bit pattern in hex and octal but signed in decimal.
    const Case cases[] = {
        {255, "0xFF", "255", "0377"},
        {-1, "0xFFFFFFFF", "-1", "037777777777"},
        {0, "0x0", "0", "00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatValue(c.value, ValueFormat::Hex), c.hex);
        EXPECT_EQ(FormatValue(c.value, ValueFormat::Dec), c.dec);
        EXPECT_EQ(FormatValue(c.value, ValueFormat::Oct), c.oct);
    }
    EXPECT_EQ(FormatFromText("hex"), ValueFormat::Hex);
    EXPECT_EQ(FormatFromText("oct"), ValueFormat::Oct);
    EXPECT_EQ(FormatFromText("dec"), ValueFormat::Dec);
    // Any text other than the three exact lowercase names falls back to Dec.
    EXPECT_EQ(FormatFromText("HEX"), ValueFormat::Dec);  // compared case-sensitively
}

class DictionaryPageDevice : public ::testing::Test {
protected:
    // Each test gets a new model holding the DIO16 sample at node 5, so values changed in one test
    // do not carry into the next.
    void SetUp() override
    {
        device = samplenet::AddDevice(model, "TARN_DIO16.eds", 5, nullptr);
        ASSERT_NE(device, nullptr);
    }
    CCanOpen3Model model;
    CCanDevice* device = nullptr;
};

TEST_F(DictionaryPageDevice, RootShowsNodeAndNameWithEverythingDisabled)
{
    DictionaryPageState state(device);
    // The root item carries the all-ones key and only describes the device: node id and name,
    // separated by tabs.
    state.Select({true, 0xFFFFFFFFu, true});
    EXPECT_EQ(state.description, "NodeID\t\t5\nName\t\tTARN DIO16");
    EXPECT_EQ(state.valueText, "");
    EXPECT_FALSE(state.changeEnabled || state.editEnabled || state.deleteEnabled || state.attributesEnabled);
    EXPECT_EQ(state.CurrentEntry(), nullptr);
}

TEST_F(DictionaryPageDevice, LeafObjectItemCompoundAndMissingEntry)
{
    DictionaryPageState state(device);
    // A leaf: the evaluated value, Change on.
    state.Select({false, MakeObjDictKey(0x1000, 0), false});
    // A leaf's value is shown evaluated, in the current format, which is decimal by default.
    EXPECT_EQ(state.valueText, std::to_string(0x00030191));
    EXPECT_TRUE(state.changeEnabled);
    EXPECT_FALSE(state.editEnabled);
    EXPECT_TRUE(state.deleteEnabled && state.attributesEnabled);
    EXPECT_FALSE(state.description.empty());

    // The item standing for sub-index 0 of a record: its highest sub-index.
    device->FindNode(0x1018, 0)->SetMaxSubIndex(4);
    state.format = ValueFormat::Hex;
    state.Select({false, MakeObjDictKey(0x1018, 0xFFFF), false});
    EXPECT_EQ(state.valueText, "0x4");
    EXPECT_FALSE(state.changeEnabled);

    // The record itself, with members: no value.
    state.Select({false, MakeObjDictKey(0x1018, 0), true});
    EXPECT_EQ(state.valueText, "");
    EXPECT_FALSE(state.changeEnabled);

    // An item whose entry is gone: empty, Change off, Delete and Attributes on.
    state.Select({false, MakeObjDictKey(0x1000, 0), false});
    state.Select({false, MakeObjDictKey(0x7777, 3), false});
    EXPECT_EQ(state.valueText, "");
    EXPECT_FALSE(state.changeEnabled);
    EXPECT_TRUE(state.deleteEnabled && state.attributesEnabled);
}

TEST_F(DictionaryPageDevice, PdoCommunicationValuesEvaluateNodeRelativeCobIds)
{
    CObjDictNode* cob = device->FindNode(0x1800, 1);
    ASSERT_NE(cob, nullptr);
    // With node id 5 this text evaluates to 0x185. A PDO communication entry also shows bit 31 set
    // (0x80000185), while the same text on 0x1000 shows plain 0x185.
    cob->SetValue("$NODEID+0x180");
    DictionaryPageState state(device);
    state.format = ValueFormat::Hex;
    state.Select({false, MakeObjDictKey(0x1800, 1), false});
    EXPECT_EQ(state.valueText, "0x80000185");  // PDO flag: not valid until connected
    CObjDictNode* other = device->FindNode(0x1000, 0);
    other->SetValue("$NODEID+0x180");
    state.Select({false, MakeObjDictKey(0x1000, 0), false});
    EXPECT_EQ(state.valueText, "0x185");
}

TEST_F(DictionaryPageDevice, CommitWritesOnlyWhatTheUserTyped)
{
    CObjDictNode* name = device->FindNode(0x1008, 0);
    ASSERT_NE(name, nullptr);
    DictionaryPageState state(device);
    state.Select({false, MakeObjDictKey(0x1008, 0), false});
    // Change pressed, nothing typed: the text value is not turned into a number.
    state.OnChange();
    EXPECT_FALSE(state.Commit(state.valueText, false));
    EXPECT_EQ(name->GetValue(), "TARN DIO16");
    EXPECT_FALSE(state.Changed());
    // Typed: stored exactly as typed.
    state.OnChange();
    EXPECT_TRUE(state.Commit("Pump 7", true));
    EXPECT_EQ(name->GetValue(), "Pump 7");
    EXPECT_TRUE(state.Changed());
    // Without Change the edit is off: nothing is written.
    EXPECT_FALSE(state.Commit("x", true));
    EXPECT_EQ(name->GetValue(), "Pump 7");
}

TEST(DictionaryPage, ValueTextsANumericEntryTakes)
{
    struct Case {
        int dataType;
        const char* text;
        bool valid;
    };
    // Ranges follow the type's size. A leading 0 means octal, so "08" fails, and signed types take
    // hexadecimal or octal as the raw bit pattern. $NODEID, in any case and with blanks allowed,
    // may appear once on either side of a plus. With node 5, "$NODEID+250" is 255 and fits
    // UNSIGNED8, while "+251" gives 256 and fails. Strings, domains and types without a numeric
    // size, including -1, take any text.
    const Case cases[] = {
        // Numbers in the three syntaxes, blanks around allowed.
        {DT_UNSIGNED8, "3", true},
        {DT_UNSIGNED8, " 0x1F ", true},
        {DT_UNSIGNED8, "0377", true},
        {DT_UNSIGNED8, "0", true},
        {DT_UNSIGNED8, "255", true},
        // Not a number.
        {DT_UNSIGNED8, "xyz", false},
        {DT_UNSIGNED8, "", false},
        {DT_UNSIGNED8, "12abc", false},
        {DT_UNSIGNED8, "0x", false},
        {DT_UNSIGNED8, "08", false},
        {DT_UNSIGNED8, "1.5", false},
        {DT_UNSIGNED8, "1 2", false},
        // Beyond the size, or a sign where the type has none.
        {DT_UNSIGNED8, "256", false},
        {DT_UNSIGNED8, "0x100", false},
        {DT_UNSIGNED8, "-1", false},
        {DT_UNSIGNED8, "+1", false},
        {DT_BOOLEAN, "1", true},
        {DT_BOOLEAN, "2", false},
        {DT_UNSIGNED16, "65535", true},
        {DT_UNSIGNED16, "65536", false},
        {DT_UNSIGNED32, "0xFFFFFFFF", true},
        {DT_UNSIGNED32, "4294967296", false},
        {DT_UNSIGNED64, "0xFFFFFFFFFFFFFFFF", true},
        {DT_UNSIGNED64, "18446744073709551616", false},
        {DT_UNSIGNED24, "0x1000000", false},
        // Signed types: a sign, the signed range in decimal, the bit pattern
        // in hexadecimal or octal.
        {DT_INTEGER8, "-128", true},
        {DT_INTEGER8, "+127", true},
        {DT_INTEGER8, "128", false},
        {DT_INTEGER8, "-129", false},
        {DT_INTEGER8, "0xFF", true},
        {DT_INTEGER8, "0x100", false},
        {DT_INTEGER8, "--1", false},
        // After a sign the device reads decimal digits only, so nothing else
        // is taken: these would be exported as 0, 0, 0 and -10.
        {DT_INTEGER8, "-0x5", false},
        {DT_INTEGER8, "+0x10", false},
        {DT_INTEGER8, "+ 5", false},
        {DT_INTEGER8, "-010", false},
        {DT_INTEGER8, "-0", true},
        {DT_INTEGER32, "-2147483648", true},
        {DT_INTEGER32, "2147483648", false},
        {DT_INTEGER64, "-9223372036854775808", true},
        {DT_REAL32, "0x3F800000", true},
        {DT_REAL32, "1.5", false},
        // Relative to the node id (5 here).
        {DT_UNSIGNED32, "$NODEID+0x180", true},
        {DT_UNSIGNED32, "$nodeid + 0x180", true},
        {DT_UNSIGNED32, "0x180+$NODEID", true},
        {DT_UNSIGNED32, "$NODEID", true},
        {DT_UNSIGNED32, "$NODEID+", false},
        {DT_UNSIGNED32, "$NODEID+x", false},
        {DT_UNSIGNED32, "$NODEID+$NODEID", false},
        {DT_UNSIGNED32, "$NODEIDX", false},
        {DT_UNSIGNED8, "$NODEID+250", true},
        {DT_UNSIGNED8, "$NODEID+251", false},
        // Strings, domains and types without a size: any text.
        {DT_VISIBLE_STRING, "xyz", true},
        {DT_OCTET_STRING, "", true},
        {DT_UNICODE_STRING, "-1", true},
        {DT_DOMAIN, "anything", true},
        {-1, "xyz", true},
        {DT_PDO_MAPPING, "xyz", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValueTextValid(c.dataType, c.text, 5), c.valid) << c.dataType << " \"" << c.text << "\"";
}

TEST_F(DictionaryPageDevice, TypedTextThatIsNoNumberIsRefusedAndNothingWritten)
{
    CObjDictNode* period = device->FindNode(0x1006, 0);
    ASSERT_NE(period, nullptr);
    ASSERT_EQ(period->GetDataType(), DT_UNSIGNED32);
    period->SetValue("1000");
    DictionaryPageState state(device);
    state.Select({false, MakeObjDictKey(0x1006, 0), false});
    state.OnChange();
    // "0x100000000" is one past 32 bits and "-1" puts a sign on an unsigned type; each is refused,
    // the stored value is left alone and the edit stays open.
    for (const char* refused : {"xyz", "0x100000000", "-1"}) {
        EXPECT_FALSE(state.Accepts(refused, true)) << refused;
        EXPECT_FALSE(state.Commit(refused, true)) << refused;
        EXPECT_EQ(period->GetValue(), "1000");
        EXPECT_TRUE(state.editEnabled);  // still open for the correction
    }
    EXPECT_FALSE(state.Changed());
    // Shown unchanged, not typed: nothing is checked or written.
    EXPECT_TRUE(state.Accepts("xyz", false));
    // Node-relative text is stored as typed, not evaluated, and the successful commit closes the
    // edit.
    EXPECT_TRUE(state.Commit("$NODEID+0x10", true));
    EXPECT_EQ(period->GetValue(), "$NODEID+0x10");
    EXPECT_FALSE(state.editEnabled);
}

TEST_F(DictionaryPageDevice, StringEntriesShowTheirTextInEveryFormat)
{
    CObjDictNode* name = device->FindNode(0x1008, 0);
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(name->GetDataType(), DT_VISIBLE_STRING);
    DictionaryPageState state(device);
    for (ValueFormat format : {ValueFormat::Hex, ValueFormat::Dec, ValueFormat::Oct}) {
        state.format = format;
        // String entries ignore the format and show their text as stored.
        state.Select({false, MakeObjDictKey(0x1008, 0), false});
        EXPECT_EQ(state.valueText, "TARN DIO16");
    }
    state.OnFormat(ValueFormat::Hex);
    EXPECT_EQ(state.valueText, "TARN DIO16");
    name->SetDataType(DT_OCTET_STRING);
    name->SetValue("0x12");
    state.Select({false, MakeObjDictKey(0x1008, 0), false});
    // An octet string keeps "0x12" as stored text even in Dec; OnFormat does not reinterpret it.
    state.OnFormat(ValueFormat::Dec);
    EXPECT_EQ(state.valueText, "0x12");
    // A string takes any typed text.
    state.OnChange();
    EXPECT_TRUE(state.Commit("any text", true));
    EXPECT_EQ(name->GetValue(), "any text");
}

TEST_F(DictionaryPageDevice, FormatChangeShowsTheShownValueAgain)
{
    device->FindNode(0x1000, 0)->SetValue("255");
    DictionaryPageState state(device);
    state.Select({false, MakeObjDictKey(0x1000, 0), false});
    // OnFormat renders the selected entry again: 255 becomes 0377 in octal and 0xFF in hex.
    state.OnFormat(ValueFormat::Oct);
    EXPECT_EQ(state.valueText, "0377");
    state.OnFormat(ValueFormat::Hex);
    EXPECT_EQ(state.valueText, "0xFF");
    state.OnFormat(ValueFormat::Dec);
    EXPECT_EQ(state.valueText, "255");
}

TEST(DictionaryPageGroups, IndexOfTheDeviceGroupOrNone)
{
    CCanOpen3Model model;
    CCanGroup* a = samplenet::AddGroup(model, "Line A", {0, 0});
    CCanGroup* b = samplenet::AddGroup(model, "", {300, 0});
    ASSERT_TRUE(a && b);
    const std::vector<CCanGroup*> groups{a, b};
    // GroupIndexOf returns the position in the vector of the group with that id, not the id
    // itself.
    EXPECT_EQ(GroupIndexOf(groups, b->GetId()), 1);
    EXPECT_EQ(GroupIndexOf(groups, a->GetId()), 0);
    EXPECT_EQ(GroupIndexOf(groups, 0), -1);  // in no group: no preselection
    EXPECT_EQ(GroupComboText(a), "Line A");
    // An empty group name and a null group both show as "Undefined".
    EXPECT_EQ(GroupComboText(b), "Undefined");
    EXPECT_EQ(GroupComboText(nullptr), "Undefined");
}

TEST(ObjectAttributes, EveryCodeRoundTripsThroughItsPosition)
{
    // For each table, CodeAt maps a list position to its code and IndexOf maps the code back;
    // positions outside 0 to size - 1 give -1.
    for (const AttributeCodeTable* table : {&ObjectTypeTable(), &DataTypeTable(), &AccessTypeTable()}) {
        ASSERT_EQ(table->texts.size(), table->codes.size());
        for (size_t i = 0; i < table->codes.size(); ++i) EXPECT_EQ(table->IndexOf(table->CodeAt(static_cast<int>(i))), static_cast<int>(i));
        EXPECT_EQ(table->CodeAt(-1), -1);
        EXPECT_EQ(table->CodeAt(static_cast<int>(table->codes.size())), -1);
    }
    // Codes do not match their positions: reserved codes have rows of their own, and a code with
    // no row gives -1.
    EXPECT_EQ(DataTypeTable().texts[DataTypeTable().IndexOf(0x17)], "RESERVED 2");
    EXPECT_EQ(DataTypeTable().texts[DataTypeTable().IndexOf(0x0E)], "RESERVED 1");
    EXPECT_EQ(DataTypeTable().texts[DataTypeTable().IndexOf(35)], "IDENTIFY");
    EXPECT_EQ(ObjectTypeTable().texts[ObjectTypeTable().IndexOf(9)], "RECORD");
    EXPECT_EQ(AccessTypeTable().texts[AccessTypeTable().IndexOf(5)], "RWW");
    EXPECT_EQ(DataTypeTable().IndexOf(0x40), -1);
}

TEST_F(DictionaryPageDevice, AttributesExchangeAndWriteBack)
{
    CObjDictNode* entry = device->FindNode(0x1000, 0);
    // 0x40 has no row in DataTypeTable, so the data-type combo gets no selection.
    entry->SetDataType(0x40);  // outside the table
    ObjectAttributesForm form(entry);
    DialogFieldMap fields;
    {
        CDataExchange dx(fields, false);
        // In the loading direction the form fills the fields from the entry: the index as hex with
        // 0x, and the name edit limited to 255.
        form.DoDataExchange(dx);
    }
    EXPECT_EQ(fields.texts[IDC_ATTR_INDEX], "0x1000");
    EXPECT_EQ(fields.texts[IDC_ATTR_NAME], "Device type");
    EXPECT_EQ(fields.selections[IDC_ATTR_DATATYPE], -1);
    EXPECT_EQ(fields.selections[IDC_ATTR_ACCESS], AccessTypeTable().IndexOf(2));
    EXPECT_EQ(fields.limits[IDC_ATTR_NAME], 255);

    // These edits live only in the fields; the entry keeps its values until WriteBack.
    fields.texts[IDC_ATTR_NAME] = "Kind";
    fields.texts[IDC_ATTR_LOW] = "0x10";
    fields.selections[IDC_ATTR_OBJTYPE] = ObjectTypeTable().IndexOf(7);
    {
        ScriptedMessageBox box;
        CDataExchange dx(fields, true);
        form.DoDataExchange(dx);
        ASSERT_FALSE(dx.Failed());
    }
    // WriteBack copies the saved form values into the entry: the data-type selection, still -1, is
    // stored as unset, and the access type stays 2.
    EXPECT_TRUE(form.WriteBack());
    EXPECT_EQ(entry->GetParameterName(), "Kind");
    EXPECT_EQ(entry->GetLowLimit(), "0x10");
    EXPECT_EQ(entry->GetDataType(), -1);  // no selection stores unset
    EXPECT_EQ(entry->GetAccessType(), 2);

    // 256 characters exceed the 255 limit, so the save fails with the standard message and the
    // entry keeps its name.
    fields.texts[IDC_ATTR_NAME] = std::string(256, 'n');
    ScriptedMessageBox box;
    CDataExchange dx(fields, true);
    form.DoDataExchange(dx);
    EXPECT_TRUE(dx.Failed());
    EXPECT_EQ(box.LastText(), "Please enter no more than 255 characters.");
    EXPECT_EQ(entry->GetParameterName(), "Kind");
}

TEST(ObjectAttributesNoEntry, ShowsDefaultsAndWritesNothing)
{
    // With a null entry the form shows fixed defaults (empty name, default and low 0, high 255,
    // PDO map check off), and WriteBack returns false.
    ObjectAttributesForm form(nullptr);
    DialogFieldMap fields;
    CDataExchange dx(fields, false);
    form.DoDataExchange(dx);
    EXPECT_EQ(fields.texts[IDC_ATTR_NAME], "");
    EXPECT_EQ(fields.texts[IDC_ATTR_DEFAULT], "0");
    EXPECT_EQ(fields.texts[IDC_ATTR_HIGH], "255");
    EXPECT_EQ(fields.texts[IDC_ATTR_LOW], "0");
    EXPECT_EQ(fields.checks[IDC_ATTR_PDOMAP], 0);
    EXPECT_FALSE(form.WriteBack());
}

}  // namespace

// Reading and writing parameter values in a module's bytes, for every type.
#include <gtest/gtest.h>

#include <random>

#include "LintaroTestModel.h"

namespace {

std::string HexList(const Bytes& bytes)
{
    std::string out;
    char item[8];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(item, sizeof item, i ? ",0x%02X" : "0x%02X", bytes[i]);
        out += item;
    }
    return out;
}

// A module of the given bytes with definition 2 (the type line) at offset;
// reference 1 names it at offset 0 and is never read or written.
std::string OneParameterFile(const std::string& typeLine, const Bytes& bytes, int offset)
{
    return "ExtUserPrmData=2 \"P\"\n" + typeLine + "\nEndExtUserPrmData\n" + "Module=\"M\" 1\nExt_Module_Prm_Data_Len=" +
           std::to_string(bytes.size()) + "\nExt_User_Prm_Data_Const(0)=" + HexList(bytes) +
           "\nExt_User_Prm_Data_Ref(0)=2\nExt_User_Prm_Data_Ref(" + std::to_string(offset) + ")=2\nEndModule\n";
}

struct ByteCase {
    const char* typeLine;
    Bytes before;
    int offset;
    int read;      // value read at reference 2
    int write;     // value then written
    Bytes after;   // the bytes after writing
};

TEST(ModuleBytes, EveryType)
{
    const ByteCase cases[] = {
        // Bit fields share their byte; only the field's bits change.
        {"BitArea(4-7) 0 0-15", {0, 0, 0, 0xA5}, 3, 0xA, 0x3, {0, 0, 0, 0x35}},
        {"BitArea(4-7) 0 0-15", {0, 0, 0, 0xA5}, 3, 0xA, 0x13, {0, 0, 0, 0x35}},
        {"BitArea(0-1) 0 0-3", {0, 0, 0xFF}, 2, 3, 0, {0, 0, 0xFC}},
        {"BitArea(1-2) 0 0-3", {0, 0, 0x00}, 2, 0, -1, {0, 0, 0x06}},
        {"Bit(3) 1 0-1", {0, 0, 0x00}, 2, 0, 1, {0, 0, 0x08}},
        {"Bit(3) 1 0-1", {0, 0, 0xFF}, 2, 1, 0, {0, 0, 0xF7}},
        {"Bit(3) 1 0-1", {0, 0, 0xFF}, 2, 1, 2, {0, 0, 0xF7}},
        {"Bit(2-4) 0 0-1", {0, 0, 0x10}, 2, 0, 1, {0, 0, 0x14}},
        {"Bit 0 0-1", {0, 0, 0xF0}, 2, 0, 1, {0, 0, 0xF1}},
        // Whole bytes, most significant first, no sign extended on reading.
        {"Signed8 0 -128-127", {0, 0, 0xFF}, 2, 255, -128, {0, 0, 0x80}},
        {"Unsigned8 0 0-255", {0, 0, 0x7F}, 2, 127, 0x1FF, {0, 0, 0xFF}},
        {"Unsigned16 0 0-65535", {0, 0, 0, 0, 0xAB}, 2, 0, 0x1234, {0, 0, 0x12, 0x34, 0xAB}},
        {"Signed16 0 -10-10", {0, 0, 0xFF, 0xFE}, 2, 65534, -3, {0, 0, 0xFF, 0xFD}},
        {"Signed32 0 -10-10", {0, 0, 0, 0, 0, 0, 0, 0}, 4, 0, -2, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"Unsigned32 0 0-1", {0, 0, 1, 2, 3, 4}, 2, 0x01020304, static_cast<int>(0x89ABCDEFu),
         {0, 0, 0x89, 0xAB, 0xCD, 0xEF}},
        // Fields beyond the end of the bytes are neither read nor written.
        {"Unsigned16 0 0-1", {0, 0, 9, 9}, 3, 0, 0x1234, {0, 0, 9, 9}},
        {"Unsigned32 0 0-1", {0, 0, 9, 9, 9}, 2, 0, -1, {0, 0, 9, 9, 9}},
        {"Unsigned8 0 0-1", {0, 0, 9}, 3, 0, 5, {0, 0, 9}},
    };
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(std::string(c.typeLine) + " at " + std::to_string(c.offset));
        TempGsd file(OneParameterFile(c.typeLine, c.before, c.offset));
        TestModel model(file.Path());
        CModule* module = model.Module("M");
        ASSERT_NE(module, nullptr);
        ASSERT_EQ(module->GetBytes(), c.before);
        EXPECT_EQ(module->GetParamValue(2), c.read);
        model.Param(2)->SetValue(c.write);
        module->WriteValues();
        EXPECT_EQ(module->GetBytes(), c.after);
    }
}

TEST(ModuleBytes, FieldsReachingOutsideTheirByteAreNeitherReadNorWritten)
{
    // Such a definition is refused when the file is read: its references
    // read as missing, and writing leaves every byte as it was.
    for (const char* typeLine : {"BitArea(6-9) 0 0-3", "Bit(9) 0 0-1"}) {
        SCOPED_TRACE(typeLine);
        const Bytes bytes = {0, 0, 0xC5};
        TempGsd file(OneParameterFile(typeLine, bytes, 2));
        TestModel model(file.Path());
        CModule* module = model.Module("M");
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->GetParamValue(2), -1);
        module->WriteValues();
        EXPECT_EQ(module->GetBytes(), bytes);
    }
}

TEST(ModuleBytes, SignedValuesReadBackThroughTheirWidth)
{
    TempGsd file(OneParameterFile("Signed32 0 -10-10", Bytes(8, 0), 4));
    TestModel model(file.Path());
    CModule* module = model.Module("M");
    ASSERT_NE(module, nullptr);
    model.Param(2)->SetValue(-2);
    module->WriteValues();
    EXPECT_EQ(module->GetParamValue(2), -2);
}

TEST(ModuleBytes, MissingDefinitionsAndReferenceOne)
{
    TempGsd file(
        "ExtUserPrmData=2 \"P\"\nUnsigned8 0 0-255\nEndExtUserPrmData\n"
        "Module=\"M\" 1\nExt_Module_Prm_Data_Len=3\nExt_User_Prm_Data_Const(0)=1,2,3\n"
        "Ext_User_Prm_Data_Ref(0)=2\nExt_User_Prm_Data_Ref(1)=42\nEndModule\n");
    TestModel model(file.Path());
    CModule* module = model.Module("M");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetParameter(2), nullptr);
    EXPECT_EQ(module->GetParamValue(2), -1);
    EXPECT_EQ(module->GetParamName(2), "");
    EXPECT_EQ(module->GetParamText(2), nullptr);
    EXPECT_EQ(module->GetParameter(7), nullptr);
    // Reference 1 is never written, and reference 2 has no definition.
    model.Param(2)->SetValue(0x77);
    module->WriteValues();
    EXPECT_EQ(module->GetBytes(), (Bytes{1, 2, 3}));
}

// Reading every value and writing each back at its own place leaves any block
// as it was, whatever the bytes hold.
TEST(ModuleBytes, ReadThenWriteLeavesAnyBlockUnchanged)
{
    TestModel model(FixturePath("io_block.gsd").c_str());
    std::mt19937 random(12345);
    for (const char* name : {"DI 8 Diag", "AI 2"}) {
        CModule* module = model.Module(name);
        ASSERT_NE(module, nullptr);
        const std::size_t n = module->GetBytes().size();
        for (int round = 0; round < 200; ++round) {
            std::string block(n, '\0');
            for (char& c : block) c = static_cast<char>(random());
            model.SetActualValues(name, block.data() + 2, static_cast<int>(n - 2));
            const Bytes before = module->GetBytes();
            for (int k = 2; k <= module->GetRefCount(); ++k) {
                CParameter* p = module->GetParameter(k);
                if (!p) continue;
                p->SetValue(module->GetParamValue(k));
                module->WriteValue(k);
            }
            ASSERT_EQ(module->GetBytes(), before) << name << " round " << round;
            // Without shared definitions the whole-module write agrees.
            if (std::string(name) == "DI 8 Diag") {
                for (int k = 2; k <= module->GetRefCount(); ++k) module->GetParameter(k)->SetValue(module->GetParamValue(k));
                module->WriteValues();
                ASSERT_EQ(module->GetBytes(), before) << name << " round " << round;
            }
        }
    }
}

}  // namespace

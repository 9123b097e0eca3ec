// The structure rules of the dictionary: objects created for sub-objects,
// sub-index limits, read-only objects, compact arrays, and the counters
// SubCount and HighestSub.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestDictionary.h"

namespace {

// Builds a VAR entry of type UNSIGNED8, read-write, with value 0 and no PDO mapping. The tests
// never delete an entry handed to AddNode or InsertNode; they free only one taken back through
// RemoveNode with FALSE.
CObjDictNode* Var(WORD index, WORD sub, const std::string& name = "Var", ObjectDictionary* owner = nullptr)
{
    return new CObjDictNode(index, sub, name, 0, OBJ_VAR, DT_UNSIGNED8, ACCESS_RW, 0, owner);
}

// Collects keys in the dictionary's iteration order, which the checks below expect to be ascending
// by key.
std::vector<ObjDictKey> Keys(const ObjectDictionary& dict)
{
    std::vector<ObjDictKey> keys;
    for (const auto& [key, entry] : dict) keys.push_back(key);
    return keys;
}

// A compact array 0x2000 of three sub-objects as the EDS import builds it.
CObjDictNode* AddCompactArray(TestDictionary& dict)
{
    // Reads the object from the [0x2000] section, whose compact description gives three
    // sub-objects, then adds one compact copy for each sub-index from 1 to 3. Mapping is cleared
    // on the object only after the copies exist, so the copies keep the mapping of the
    // description.
    auto* object = new CObjDictNode(&dict, "0x2000", "");
    EXPECT_TRUE(dict.AddNode(object));
    for (int n = 1; n <= object->GetCompactSubObj(); ++n) EXPECT_TRUE(dict.AddNode(new CObjDictNode(*object, n)));
    object->SetPDOMapping(0);
    return object;
}

TEST(DictionaryAdd, SubObjectCreatesItsObject)
{
    // The object made for a sub-object takes the sub-object's name, except for a network variable,
    // which gets "NetVarArray". Its object type is ARRAY, data type and access come from the
    // sub-object, its value is "0x0" and its mapping is 0.
    for (const bool netVar : {false, true}) {
        TestDictionary dict;
        CObjDictNode* entry = Var(0x2000, 3, "Speed");
        entry->SetNetVar(netVar ? 1 : 0);
        ASSERT_TRUE(dict.AddNode(entry));

        CObjDictNode* parent = dict.FindNode(0x2000, 0);
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->GetParameterName(), netVar ? "NetVarArray" : "Speed");
        EXPECT_EQ(parent->GetObjectType(), OBJ_ARRAY);
        EXPECT_EQ(parent->GetDataType(), DT_UNSIGNED8);
        EXPECT_EQ(parent->GetAccessType(), ACCESS_RW);
        EXPECT_EQ(parent->GetValue(), "0x0");
        EXPECT_EQ(parent->GetPDOMapping(), 0u);
        EXPECT_EQ(parent->GetOwner(), &dict);
        // A made object starts with SubNumber 1 and with HighestSub at the sub-object's index,
        // here 3.
        EXPECT_EQ(parent->GetSubNumber(), 1);
        EXPECT_EQ(parent->GetMaxSubIndex(), 3);
        EXPECT_EQ(dict.FindNode(0x2000, 3), entry);
        EXPECT_EQ(entry->GetOwner(), &dict);
    }
}

TEST(DictionaryAdd, SubIndexLimitWithoutCompactDescription)
{
    const struct {
        WORD sub;
        BOOL accepted;
    } cases[] = {{1, TRUE}, {254, TRUE}, {255, FALSE}, {300, FALSE}};
    for (const auto& c : cases) {
        TestDictionary dict;
        ASSERT_TRUE(dict.AddNode(Var(0x2100, 0, "Record")));
        EXPECT_EQ(dict.AddNode(Var(0x2100, c.sub)), c.accepted) << c.sub;
        EXPECT_EQ(dict.FindNode(0x2100, c.sub) != nullptr, c.accepted != FALSE) << c.sub;
        CObjDictNode* parent = dict.FindNode(0x2100, 0);
        EXPECT_EQ(parent->GetSubNumber(), c.accepted ? 2 : 1) << c.sub;
        EXPECT_EQ(parent->GetMaxSubIndex(), c.accepted ? c.sub : 0) << c.sub;
    }
}

TEST(DictionaryAdd, ReadOnlyObjectIsFixedOutsideAnImport)
{
    for (const DWORD importing : {0u, 1u}) {
        TestDictionary dict(DictFixture("objects.eds"));
        // Flag 1 marks an import, so the read-only 0x1018 and its sub-index 1 can first be built
        // from the EDS file.
        dict.SetImportFlag(1);
        auto* identity = new CObjDictNode(&dict, "0x1018", "");
        ASSERT_TRUE(dict.AddNode(identity));
        ASSERT_TRUE(dict.AddNode(new CObjDictNode(&dict, "1018SUB1", "")));
        identity->ReadSubZero();
        ASSERT_EQ(identity->GetSub0AccessType(), ACCESS_RO);

        // Outside an import (flag 0) the read-only sub-0 locks the object. Adding sub-index 2 and
        // removing sub-index 1 both fail and change nothing; during an import both succeed.
        dict.SetImportFlag(importing);
        EXPECT_EQ(dict.AddNode(Var(0x1018, 2, "Product code")), importing ? TRUE : FALSE);
        EXPECT_EQ(dict.RemoveNode(MakeObjDictKey(0x1018, 1), TRUE), importing ? TRUE : FALSE);
        EXPECT_EQ(dict.FindNode(0x1018, 1) == nullptr, importing != 0);
        EXPECT_EQ(dict.FindNode(0x1018, 2) != nullptr, importing != 0);
    }
}

TEST(DictionaryAdd, ObjectAddedAgainReplacesTheEarlierOne)
{
    TestDictionary dict;
    ASSERT_TRUE(dict.AddNode(Var(0x2100, 0, "First")));
    // A second object at the same key replaces the first, and the dictionary still holds one entry
    // with SubNumber 1.
    ASSERT_TRUE(dict.AddNode(Var(0x2100, 0, "Second")));
    EXPECT_EQ(dict.FindNode(0x2100, 0)->GetParameterName(), "Second");
    EXPECT_EQ(dict.FindNode(0x2100, 0)->GetSubNumber(), 1);
    EXPECT_EQ(dict.size(), 1u);

    // With sub-objects held, the new object counts them.
    ASSERT_TRUE(dict.AddNode(Var(0x2100, 1)));
    ASSERT_TRUE(dict.AddNode(Var(0x2100, 4)));
    // "Third" arrives while sub-indexes 1 and 4 are held and counts them: itself plus two gives 3.
    ASSERT_TRUE(dict.AddNode(Var(0x2100, 0, "Third")));
    EXPECT_EQ(dict.FindNode(0x2100, 0)->GetSubNumber(), 3);
}

TEST(DictionaryAdd, ReplacedSubObjectIsNotCountedTwice)
{
    TestDictionary dict;
    ASSERT_TRUE(dict.AddNode(Var(0x1A00, 0, "Mapping")));
    ASSERT_TRUE(dict.AddNode(Var(0x1A00, 1, "First")));
    // Sub-index 1 added a second time replaces the held entry without raising the count.
    ASSERT_TRUE(dict.AddNode(Var(0x1A00, 1, "First again")));
    ASSERT_TRUE(dict.AddNode(Var(0x1A00, 2)));
    CObjDictNode* parent = dict.FindNode(0x1A00, 0);
    EXPECT_EQ(parent->GetSubNumber(), 3);  // the object and two sub-objects
    EXPECT_EQ(dict.FindNode(0x1A00, 1)->GetParameterName(), "First again");
}

TEST(DictionaryAdd, EntryAlreadyHeldIsLeftAlone)
{
    TestDictionary dict;
    CObjDictNode* object = Var(0x2100, 0, "Object");
    CObjDictNode* sub = Var(0x2100, 1, "Sub");
    ASSERT_TRUE(dict.AddNode(object));
    ASSERT_TRUE(dict.AddNode(sub));

    // Handing in a pointer that is already stored at its key returns TRUE and changes nothing.
    // There is no rename and no second count, and the held entry stays usable.
    EXPECT_TRUE(dict.AddNode(object));
    EXPECT_TRUE(dict.AddNode(sub));
    EXPECT_TRUE(dict.InsertNode(sub));
    ASSERT_EQ(dict.FindNode(0x2100, 0), object);
    ASSERT_EQ(dict.FindNode(0x2100, 1), sub);
    EXPECT_EQ(object->GetParameterName(), "Object");
    EXPECT_EQ(sub->GetParameterName(), "Sub");
    EXPECT_EQ(object->GetSubNumber(), 2);
}

TEST(DictionaryAdd, NullEntryIsRefused)
{
    TestDictionary dict;
    // Both ways in refuse a null pointer with FALSE and store nothing.
    EXPECT_FALSE(dict.AddNode(nullptr));
    EXPECT_FALSE(dict.InsertNode(nullptr));
    EXPECT_TRUE(dict.empty());
}

TEST(DictionaryAdd, SubExtendedCompactObjectLimitsSubIndexes)
{
    TestDictionary dict(DictFixture("objects.eds"));
    CObjDictNode* object = AddCompactArray(dict);
    // With SubExtended set, a compact object takes sub-indexes only up to its described count of
    // 3. Sub-index 3 replaces the compact copy and sub-index 4 is refused.
    object->SetSubExtended(1);
    EXPECT_TRUE(dict.AddNode(Var(0x2000, 3, "Module 3")));
    EXPECT_EQ(dict.FindNode(0x2000, 3)->GetParameterName(), "Module 3");
    EXPECT_FALSE(dict.AddNode(Var(0x2000, 4, "Module 4")));
    EXPECT_EQ(dict.FindNode(0x2000, 4), nullptr);
}

TEST(DictionaryAdd, CompactObjectTakesAnySubIndex)
{
    TestDictionary dict(DictFixture("objects.eds"));
    CObjDictNode* object = AddCompactArray(dict);
    // SubNumber 4 counts the object and its three copies, and HighestSub is 3.
    ASSERT_EQ(object->GetSubNumber(), 4);
    ASSERT_EQ(object->GetMaxSubIndex(), 3);

    // Without SubExtended, a held sub-index is replaced in place and the count stays 4. One beyond
    // the description is added, raising the count to 5 and HighestSub to 7.
    EXPECT_TRUE(dict.AddNode(Var(0x2000, 2, "Custom")));
    EXPECT_EQ(dict.FindNode(0x2000, 2)->GetParameterName(), "Custom");
    EXPECT_EQ(object->GetSubNumber(), 4);

    EXPECT_TRUE(dict.AddNode(Var(0x2000, 7, "Extra")));
    EXPECT_EQ(object->GetSubNumber(), 5);
    EXPECT_EQ(object->GetMaxSubIndex(), 7);
}

TEST(DictionaryRemove, CompactSubObjectLeavesItsDefaultEntry)
{
    TestDictionary dict(DictFixture("objects.eds"));
    CObjDictNode* object = AddCompactArray(dict);
    CObjDictNode* third = dict.FindNode(0x2000, 3);
    // The changed value shows that the replacement is built fresh from the compact description and
    // is not kept from the removed entry.
    third->SetValue("99");

    // A second round removes the replacement itself and gets the same fresh copy, with the
    // counters unchanged both times.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(dict.RemoveNode(MakeObjDictKey(0x2000, 3), TRUE));
        CObjDictNode* replacement = dict.FindNode(0x2000, 3);
        ASSERT_NE(replacement, nullptr);
        EXPECT_EQ(replacement->GetParameterName(), "Out_3");
        EXPECT_EQ(replacement->GetValue(), "0x12");
        EXPECT_EQ(replacement->GetDefaultValue(), "0x12");
        EXPECT_EQ(replacement->GetLowLimit(), "NONE");
        EXPECT_EQ(replacement->GetHighLimit(), "NONE");
        EXPECT_EQ(replacement->GetPDOMapping(), 1u);
        EXPECT_EQ(replacement->IsCompactSub(), 1u);
        EXPECT_EQ(object->GetSubNumber(), 4);
        EXPECT_EQ(object->GetMaxSubIndex(), 3);
    }
}

TEST(DictionaryRemove, HighestSubFallsToTheNextLowerSubIndex)
{
    TestDictionary dict;
    ASSERT_TRUE(dict.AddNode(Var(0x2100, 0, "Record")));
    // The object holds sub-indexes 1, 2 and 5. The entry at 0x2101 sits at the next index, and the
    // removals must not touch it.
    for (WORD sub : {1, 2, 5}) ASSERT_TRUE(dict.AddNode(Var(0x2100, sub)));
    ASSERT_TRUE(dict.AddNode(Var(0x2101, 9)));
    CObjDictNode* parent = dict.FindNode(0x2100, 0);
    ASSERT_EQ(parent->GetSubNumber(), 4);
    ASSERT_EQ(parent->GetMaxSubIndex(), 5);

    const struct {
        WORD sub;
        BYTE highest;
        BYTE count;
    } steps[] = {{1, 5, 3}, {5, 2, 2}, {2, 0, 1}};
    for (const auto& s : steps) {
        ASSERT_TRUE(dict.RemoveNode(MakeObjDictKey(0x2100, s.sub), TRUE)) << s.sub;
        EXPECT_EQ(parent->GetMaxSubIndex(), s.highest) << s.sub;
        EXPECT_EQ(parent->GetSubNumber(), s.count) << s.sub;
    }
    // A second removal of an entry already gone fails and leaves the count alone.
    EXPECT_FALSE(dict.RemoveNode(MakeObjDictKey(0x2100, 2), TRUE));
    EXPECT_EQ(parent->GetSubNumber(), 1);
    // 0x2100 keeps only its object, while 0x2101 keeps the object made for its sub-index 9 along
    // with that entry.
    EXPECT_EQ(Keys(dict), (std::vector<ObjDictKey>{0x21000000, 0x21010000, 0x21010009}));
}

TEST(DictionaryRemove, WithoutDeletionTheCallerGetsTheEntry)
{
    TestDictionary dict;
    CObjDictNode* entry = Var(0x2100, 0, "Alone");
    ASSERT_TRUE(dict.AddNode(entry));
    // With FALSE the entry leaves the dictionary without being freed, so the test takes ownership
    // and frees it.
    ASSERT_TRUE(dict.RemoveNode(entry->GetKey(), FALSE));
    EXPECT_TRUE(dict.empty());
    std::unique_ptr<CObjDictNode> owned(entry);
    EXPECT_EQ(owned->GetParameterName(), "Alone");
}

TEST(DictionaryRemove, SubObjectWithoutObjectIsErased)
{
    TestDictionary dict;
    // InsertNode stores the entry without making an object for it, so the removal below takes out
    // the only entry.
    ASSERT_TRUE(dict.InsertNode(Var(0x2100, 4)));
    EXPECT_TRUE(dict.RemoveNode(MakeObjDictKey(0x2100, 4), TRUE));
    EXPECT_TRUE(dict.empty());
}

TEST(Dictionary, PreviousSubIndexSkipsGaps)
{
    TestDictionary dict;
    // PreviousSubIndex returns the highest sub-index held at the same index below the given one,
    // or 0 when there is none. With 1, 2, 5 and 9 held at 0x2000, sub-index 3 gives 2 and
    // sub-index 200 gives 9. Entries at 0x1FFF, 0x2001 and 0x2003 never count for 0x2000.
    for (WORD sub : {1, 2, 5, 9}) ASSERT_TRUE(dict.InsertNode(Var(0x2000, sub)));
    ASSERT_TRUE(dict.InsertNode(Var(0x1FFF, 7)));
    ASSERT_TRUE(dict.InsertNode(Var(0x2001, 1)));
    ASSERT_TRUE(dict.InsertNode(Var(0x2003, 0)));

    const struct {
        WORD index;
        WORD sub;
        WORD expected;
    } cases[] = {
        {0x2000, 9, 5}, {0x2000, 5, 2}, {0x2000, 3, 2}, {0x2000, 2, 1}, {0x2000, 1, 0},
        {0x2000, 0, 9},  // sub-index 0 counts down from 0xFFFF
        {0x2000, 200, 9}, {0x2001, 0, 1}, {0x2002, 0, 0}, {0x2003, 0, 0}, {0x1FFF, 7, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dict.PreviousSubIndex(MakeObjDictKey(c.index, c.sub)), c.expected)
            << std::hex << c.index << " sub " << c.sub;
}

TEST(Dictionary, ClearAndEraseFreeEntries)
{
    TestDictionary dict;
    for (WORD sub : {0, 1, 2}) ASSERT_TRUE(dict.AddNode(Var(0x2000, sub)));
    // Erasing a key that is not held returns FALSE. Erasing a held key removes exactly that entry,
    // leaving 2 of the 3.
    EXPECT_FALSE(dict.EraseNode(MakeObjDictKey(0x2000, 7), TRUE));
    EXPECT_TRUE(dict.EraseNode(MakeObjDictKey(0x2000, 2), TRUE));
    EXPECT_EQ(dict.size(), 2u);
    // Clear empties the whole dictionary in one call.
    dict.Clear();
    EXPECT_TRUE(dict.empty());
}

// Sub-objects added after their object was replaced, removed or cleared
// away count on the object held at that moment, never on the one gone.
TEST(DictionaryAdd, SubObjectsFollowTheObjectHeldNow)
{
    TestDictionary dict;
    ASSERT_TRUE(dict.AddNode(Var(0x2000, 0, "first")));
    ASSERT_TRUE(dict.AddNode(Var(0x2000, 1)));
    // "second" replaces "first" while sub-index 1 is held, and sub-index 2 then counts on
    // "second": the object plus two sub-objects gives 3.
    ASSERT_TRUE(dict.AddNode(Var(0x2000, 0, "second")));
    ASSERT_TRUE(dict.AddNode(Var(0x2000, 2)));
    const CObjDictNode* object = dict.FindNode(0x2000, 0);
    EXPECT_EQ(object->GetParameterName(), "second");
    EXPECT_EQ(object->GetSubNumber(), 3);
    EXPECT_EQ(object->GetMaxSubIndex(), 2);

    // Gone by removal: the next sub-object makes a new object of its own.
    ASSERT_TRUE(dict.EraseNode(MakeObjDictKey(0x2000, 0), TRUE));
    ASSERT_TRUE(dict.AddNode(Var(0x2000, 3, "made")));
    EXPECT_EQ(dict.FindNode(0x2000, 0)->GetParameterName(), "made");
    // The made object's count starts at 1, as for any object made for a sub-object, not at the 3
    // the erased one had.
    EXPECT_EQ(dict.FindNode(0x2000, 0)->GetSubNumber(), 1);

    // Replaced by the raw insert.
    ASSERT_TRUE(dict.InsertNode(Var(0x2000, 0, "raw")));
    // The sub-index added after a raw insert updates "raw", raising its HighestSub to 4.
    ASSERT_TRUE(dict.AddNode(Var(0x2000, 4)));
    EXPECT_EQ(dict.FindNode(0x2000, 0)->GetParameterName(), "raw");
    EXPECT_EQ(dict.FindNode(0x2000, 0)->GetMaxSubIndex(), 4);

    // Cleared, and handed over to another dictionary.
    dict.Clear();
    ASSERT_TRUE(dict.AddNode(Var(0x2000, 5, "after clear")));
    EXPECT_EQ(dict.FindNode(0x2000, 0)->GetParameterName(), "after clear");
    TestDictionary other;
    // The handover leaves dict empty, so a new sub-index there makes a fresh object. "after clear"
    // moved to other and counts what other receives next, reaching HighestSub 7.
    other.TakeEntriesOf(dict);
    ASSERT_TRUE(dict.AddNode(Var(0x2000, 6, "after handover")));
    EXPECT_EQ(dict.FindNode(0x2000, 0)->GetParameterName(), "after handover");
    ASSERT_TRUE(other.AddNode(Var(0x2000, 7)));
    EXPECT_EQ(other.FindNode(0x2000, 0)->GetParameterName(), "after clear");
    EXPECT_EQ(other.FindNode(0x2000, 0)->GetMaxSubIndex(), 7);
}

TEST(Dictionary, TakingEntriesOverReplacesWhatWasHeld)
{
    TestDictionary source;
    TestDictionary target;
    for (WORD sub : {0, 1, 2}) ASSERT_TRUE(source.AddNode(Var(0x2000, sub, "new")));
    ASSERT_TRUE(source.AddNode(Var(0x2100, 0, "new")));
    for (WORD sub : {0, 3}) ASSERT_TRUE(target.AddNode(Var(0x2000, sub, "old")));
    ASSERT_TRUE(target.AddNode(Var(0x3000, 0, "old")));
    // The source keys are recorded before the handover so they can be compared with the target
    // after it.
    const std::vector<ObjDictKey> keys = Keys(source);

    // The target drops everything it held, including 0x2000 sub-index 3 and 0x3000, which the
    // source never had. It ends with exactly the source's keys, each now owned by the target.
    target.TakeEntriesOf(source);
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(Keys(target), keys);
    for (const auto& [key, entry] : target) {
        EXPECT_EQ(entry->GetOwner(), &target) << std::hex << key;
        EXPECT_EQ(entry->GetParameterName(), "new") << std::hex << key;
    }
    // The taken tree keeps growing and shrinking under the rules; the source
    // is an empty dictionary that can be filled again.
    ASSERT_TRUE(target.AddNode(Var(0x2000, 3)));
    // The object plus sub-indexes 1, 2 and 3 gives 4: the taken object keeps counting under the
    // target.
    EXPECT_EQ(target.FindNode(0x2000, 0)->GetSubNumber(), 4);
    EXPECT_TRUE(target.RemoveNode(MakeObjDictKey(0x2000, 1), TRUE));
    // The emptied source accepts new entries. Sub-index 1 brings a made object with it, two
    // entries in all.
    ASSERT_TRUE(source.AddNode(Var(0x2000, 1)));
    EXPECT_EQ(source.size(), 2u);

    // Taking entries from itself keeps the four entries in place: 0x2000 with sub-indexes 0, 2 and
    // 3, and 0x2100.
    target.TakeEntriesOf(target);
    EXPECT_EQ(target.size(), 4u);
}

}  // namespace

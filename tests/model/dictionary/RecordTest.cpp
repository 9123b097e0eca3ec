// The entry record and the dictionary record: exact bytes, older versions,
// and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestDictionary.h"

namespace {

// Expected bytes, written out from the record layout.
struct Bytes {
    // Bytes are appended in the order the record is read, so each helper below adds one field and
    // returns the builder so calls can chain.
    std::vector<BYTE> v;
    Bytes& b(BYTE x)
    {
        v.push_back(x);
        return *this;
    }
    // Low byte first: w(0x2000) appends 0x00 then 0x20.
    Bytes& w(WORD x) { return b(static_cast<BYTE>(x)).b(static_cast<BYTE>(x >> 8)); }
    // Low word first, so d(0x12) appends 12 00 00 00; with w this gives the little-endian layout
    // the archive reads.
    Bytes& d(DWORD x) { return w(static_cast<WORD>(x)).w(static_cast<WORD>(x >> 16)); }
    // A one-byte length followed by the characters with no terminator: s("Speed") appends 5 and
    // then five bytes, and s("") appends a single 0.
    Bytes& s(const std::string& text)
    {
        b(static_cast<BYTE>(text.size()));
        v.insert(v.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& append(const Bytes& other)
    {
        v.insert(v.end(), other.v.begin(), other.v.end());
        return *this;
    }
};

// Stores one entry into a fresh storing archive and returns exactly the bytes it wrote, so tests
// can compare whole records.
std::vector<BYTE> Store(CObjDictNode& entry)
{
    CArchive ar(CArchive::store);
    entry.Serialize(ar);
    return ar.Bytes();
}

// An entry record of the given version with a recognisable value in every
// field; HighestSub 6, SubExtended 1 and Modified 1 where the version has
// them; links 0x2001 and 0x2000.
Bytes SampleRecord(DWORD version)
{
    Bytes r;
    // After the version come index 0x2000 and sub 2, which the load test reads back as key
    // 0x20000002.
    r.d(version).w(0x2000).w(2).b(3).d(1).d(0x12).b(4).b(5).d(0).b(1).b(250).w(0xFFFF).d(0).d(1).b(9).d(0);
    // Six texts, which the load test reads back in this order as sub-zero name, parameter name,
    // low limit, high limit, default value and value.
    r.s("Sub zero").s("Speed").s("1").s("200").s("10").s("20");
    r.d(7).d(6).d(4).d(7).d(5).d(2).d(0).d(3).w(0xFFFF).w(0xFFFF);
    // Fields added by later versions sit at the end: version 1 adds one byte, version 2 a DWORD
    // and version 3 another, so a reader must read only those its version has.
    if (version >= 1) r.b(6);
    if (version >= 2) r.d(1);
    if (version >= 3) r.d(1);
    // The link list is a DWORD count followed by one WORD per link, in ascending order.
    r.d(2).w(0x2000).w(0x2001);
    return r;
}

TEST(EntryRecord, DefaultEntry)
{
    CObjDictNode entry;
    Bytes expected;
    // Even a default entry is stored as version 3.
    expected.d(3).w(0).w(0).b(0).d(0).d(0).b(0).b(0).d(0).b(0).b(0).w(0xFFFF).d(0).d(0).b(1).d(0);
    expected.s("").s("").s("").s("").s("").s("");
    expected.d(0xFFFFFFFF).d(0xFFFFFFFF).d(0xFFFFFFFF).d(0xFFFFFFFF).d(0xFFFFFFFF).d(0xFFFFFFFF);
    expected.d(0).d(0).w(0xFFFF).w(0xFFFF).b(0).d(0).d(0).d(0);
    EXPECT_EQ(Store(entry), expected.v);
    // Version 3 adds HighestSub, SubExtended and Modified to the smallest record.
    EXPECT_EQ(expected.v.size(), CObjDictNode::kMinRecordSize + 1 + 4 + 4);
}

TEST(EntryRecord, CreatedEntry)
{
    CObjDictNode entry(0x1F80, 0, "NMT startup", 1, OBJ_VAR, DT_UNSIGNED32, ACCESS_RW, 0, nullptr);
    entry.AddLink(0x2001);
    entry.AddLink(0x2000);
    // With the module-parameter flag and the modified mark set, the flags byte reads 0x09, where
    // the default entry has 1.
    entry.SetModuleParamFlag();
    entry.SetModified(1);
    Bytes expected;
    expected.d(3).w(0x1F80).w(0).b(0).d(0).d(0).b(0).b(0).d(0).b(0).b(127).w(0xFFFF).d(0).d(0).b(0x09).d(0);
    // The value 1 given to the constructor is stored as the text "0x1".
    expected.s("NrOfObjects").s("NMT startup").s("").s("").s("").s("0x1");
    expected.d(7).d(7).d(0).d(7).d(2).d(0);
    expected.d(0).d(0).w(0xFFFF).w(0xFFFF).b(0).d(0).d(1);
    // Links added as 0x2001 then 0x2000 are written ascending, so the stored order does not depend
    // on the insert order.
    expected.d(2).w(0x2000).w(0x2001);
    EXPECT_EQ(Store(entry), expected.v);
}

TEST(EntryRecord, OlderVersionsAreRead)
{
    for (DWORD version = 0; version <= 3; ++version) {
        CArchive ar(CArchive::load, SampleRecord(version).v);
        CObjDictNode entry;
        // Marked modified first: versions 0 to 2 have no Modified field, and IsModified still
        // reads 0 afterwards, so loading resets the mark rather than keeping it.
        entry.SetModified(1);
        entry.Serialize(ar);
        // Nothing left over means the reader took exactly the fields of that version, no more.
        EXPECT_EQ(ar.Remaining(), 0u) << version;

        EXPECT_EQ(entry.GetKey(), 0x20000002u) << version;
        EXPECT_EQ(entry.GetSubNumber(), 3);
        EXPECT_EQ(entry.GetPDOMapping(), 1u);
        EXPECT_EQ(entry.GetObjFlags(), 0x12u);
        EXPECT_EQ(entry.GetCompactSubObj(), 4);
        EXPECT_EQ(entry.GetSub0Default(), 5);
        EXPECT_EQ(entry.GetSub0LowLimit(), 1);
        EXPECT_EQ(entry.GetSub0HighLimit(), 250);
        EXPECT_EQ(entry.IsCompactSub(), 1u);
        EXPECT_EQ(entry.GetFlags(), 9);
        EXPECT_EQ(entry.GetSub0Name(), "Sub zero");
        EXPECT_EQ(entry.GetParameterName(), "Speed");
        EXPECT_EQ(entry.GetLowLimit(), "1");
        EXPECT_EQ(entry.GetHighLimit(), "200");
        EXPECT_EQ(entry.GetDefaultValue(), "10");
        EXPECT_EQ(entry.GetValue(), "20");
        EXPECT_EQ(entry.GetObjectType(), OBJ_VAR);
        EXPECT_EQ(entry.GetDataType(), DT_UNSIGNED16);
        EXPECT_EQ(entry.GetAccessType(), ACCESS_RWR);
        EXPECT_EQ(entry.GetSub0ObjectType(), OBJ_VAR);
        EXPECT_EQ(entry.GetSub0DataType(), DT_UNSIGNED8);
        EXPECT_EQ(entry.GetSub0AccessType(), ACCESS_RO);
        EXPECT_EQ(entry.GetCount(), 3u);
        EXPECT_EQ(entry.GetMaxSubIndex(), version >= 1 ? 6 : 0) << version;
        EXPECT_EQ(entry.IsSubExtended(), version >= 2 ? 1u : 0u) << version;
        EXPECT_EQ(entry.IsModified(), version >= 3 ? 1u : 0u) << version;
        EXPECT_EQ(entry.GetLinks(), (std::set<WORD>{0x2000, 0x2001})) << version;

        // Stored again, the record is the version-3 form of the same entry.
        if (version == 3) {
            // Only version 3 can match byte for byte; an older record is stored back as version 3
            // with default values for the fields it lacked.
            EXPECT_EQ(Store(entry), SampleRecord(3).v);
        }
    }
}

TEST(EntryRecord, LoadingReplacesTheLinks)
{
    // A link added before loading must not survive, so loading replaces the set rather than
    // merging into it.
    CArchive ar(CArchive::load, SampleRecord(3).v);
    CObjDictNode entry;
    entry.AddLink(0x3000);
    entry.Serialize(ar);
    EXPECT_EQ(entry.GetLinks(), (std::set<WORD>{0x2000, 0x2001}));
}

TEST(EntryRecord, ShortOrBadRecordsThrow)
{
    const std::vector<BYTE> whole = SampleRecord(3).v;
    // Every proper prefix, including the empty one, must throw rather than read past the end.
    for (size_t length = 0; length < whole.size(); ++length) {
        CArchive ar(CArchive::load, std::vector<BYTE>(whole.begin(), whole.begin() + length));
        CObjDictNode entry;
        EXPECT_THROW(entry.Serialize(ar), ArchiveError) << length;
    }

    Bytes future = SampleRecord(3);
    // Byte 0 is the low byte of the version DWORD, so this makes version 4, which the reader
    // refuses.
    future.v[0] = 4;
    CArchive newer(CArchive::load, future.v);
    CObjDictNode entry;
    EXPECT_THROW(entry.Serialize(newer), ArchiveError);

    // A link count the bytes left cannot hold is refused before reading.
    Bytes huge = SampleRecord(3);
    // The last 8 bytes are the count DWORD and two link WORDs; they are replaced by the count
    // 0xFFFFFFFF and a single WORD.
    huge.v.resize(huge.v.size() - 8);
    huge.d(0xFFFFFFFF).w(1);
    CArchive links(CArchive::load, huge.v);
    CObjDictNode other;
    EXPECT_THROW(other.Serialize(links), ArchiveError);
}

TEST(DictionaryRecord, StoresEntriesByKeyAndLoadsThemAsStored)
{
    TestDictionary dict;
    ASSERT_TRUE(dict.AddNode(new CObjDictNode(0x2000, 2, "Two", 2, OBJ_VAR, DT_UNSIGNED8, ACCESS_RW, 1, nullptr)));
    ASSERT_TRUE(dict.AddNode(new CObjDictNode(0x1000, 0, "Type", 0x191, OBJ_VAR, DT_UNSIGNED32, ACCESS_RO, 0, nullptr)));

    CArchive out(CArchive::store);
    dict.Serialize(out);

    Bytes expected;
    expected.d(3);
    // Three keys although two entries were added: adding sub 2 of 0x2000 also created its sub-zero
    // entry, key 0x20000000. Each key precedes its entry record, in ascending key order.
    for (ObjDictKey key : {0x10000000u, 0x20000000u, 0x20000002u}) {
        expected.d(key);
        CArchive one(CArchive::store);
        dict.FindNodeByKey(key)->Serialize(one);
        expected.v.insert(expected.v.end(), one.Bytes().begin(), one.Bytes().end());
    }
    EXPECT_EQ(out.Bytes(), expected.v);

    TestDictionary loaded;
    ASSERT_TRUE(loaded.AddNode(new CObjDictNode(0x3000, 0, "Old", 0, OBJ_VAR, DT_UNSIGNED8, ACCESS_RW, 0, nullptr)));
    CArchive in(CArchive::load, out.Bytes());
    // Loading replaces the whole content: the earlier 0x3000 entry is gone and each loaded entry
    // belongs to the loaded dictionary.
    loaded.Serialize(in);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded.FindNode(0x3000, 0), nullptr);
    EXPECT_EQ(loaded.FindNode(0x1000, 0)->GetValue(), "0x191");
    EXPECT_EQ(loaded.FindNode(0x2000, 2)->GetParameterName(), "Two");
    EXPECT_EQ(loaded.FindNode(0x2000, 2)->GetOwner(), &loaded);
    // Counters come from the records, not from the insert rules.
    EXPECT_EQ(loaded.FindNode(0x2000, 0)->GetSubNumber(), 1);
    EXPECT_EQ(loaded.FindNode(0x2000, 0)->GetMaxSubIndex(), 2);
}

TEST(DictionaryRecord, RepeatedKeyKeepsTheFirstEntry)
{
    Bytes first = SampleRecord(3);
    Bytes second = SampleRecord(3);
    const std::string speed = "Speed";
    // Only the name text is changed, keeping its length, so both records still parse the same way.
    auto at = std::search(second.v.begin(), second.v.end(), speed.begin(), speed.end());
    ASSERT_NE(at, second.v.end());
    *at = 'X';  // the later entry is named "Xpeed"
    Bytes record;
    record.d(2).d(0x20000002).append(first).d(0x20000002).append(second);

    TestDictionary dict;
    CArchive in(CArchive::load, record.v);
    dict.Serialize(in);
    // Both records are read, so the archive stays in step, but only the first one is kept.
    EXPECT_EQ(dict.created, 2);
    ASSERT_EQ(dict.size(), 1u);
    EXPECT_EQ(dict.FindNode(0x2000, 2)->GetParameterName(), "Speed");
}

TEST(DictionaryRecord, DamagedRecordLeavesTheDictionaryAsItWas)
{
    TestDictionary dict;
    CObjDictNode* kept = new CObjDictNode(0x3000, 0, "Kept", 0, OBJ_VAR, DT_UNSIGNED8, ACCESS_RW, 0, nullptr);
    ASSERT_TRUE(dict.AddNode(kept));

    Bytes record;
    // The second entry is cut to 30 bytes, so reading throws partway through the list.
    record.d(2).d(0x20000002).append(SampleRecord(3)).d(0x20000003);
    const Bytes partial = SampleRecord(3);
    record.v.insert(record.v.end(), partial.v.begin(), partial.v.begin() + 30);
    CArchive in(CArchive::load, record.v);
    EXPECT_THROW(dict.Serialize(in), ArchiveError);
    // The entry read before the failure is not added and the old content stays, so a failed load
    // changes nothing.
    ASSERT_EQ(dict.size(), 1u);
    EXPECT_EQ(dict.FindNode(0x3000, 0), kept);

    // A count the bytes cannot hold is refused before any entry is made.
    Bytes huge;
    huge.d(0x00FFFFFF).d(0x20000002).append(SampleRecord(3));
    CArchive big(CArchive::load, huge.v);
    // Reset so the check counts only the entries created by this load.
    dict.created = 0;
    EXPECT_THROW(dict.Serialize(big), ArchiveError);
    EXPECT_EQ(dict.created, 0);
    EXPECT_EQ(dict.FindNode(0x3000, 0), kept);
}

}  // namespace

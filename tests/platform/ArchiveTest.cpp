/*
 * Exercises a binary archive that writes values into a byte buffer in store mode and reads them
 * back in load mode. It checks exact byte layouts for scalars, length-prefixed strings, element
 * counts and object records with class tags and back references. Each refused input is checked by
 * the kind of the ArchiveError it throws, caught through KindOf. Three small serialisable classes
 * count their live instances in g_live, so a test can assert that a failing load neither leaks nor
 * frees an object twice. A fixture in a fresh temporary folder covers writing whole files
 * atomically and reading them back.
 */
#include "Archive.h"
#include "ChildProcess.h"
#include "TestTemp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using Bytes = std::vector<BYTE>;

// Joins the parts in order, so an expected stream can be written as a tag, then a name, then a
// record body.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Copies the characters only, with no terminator, which is how class names and string bodies
// appear in the archive.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Runs f and returns the kind of the ArchiveError it throws; an exception of any other type passes
// through to the test.
ArchiveError::Kind KindOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ArchiveError& e) {
        return e.kind();
    }
    // Reached only when f returns normally: the test is marked failed, and Io is returned just so
    // the caller has a kind to compare.
    ADD_FAILURE() << "no ArchiveError thrown";
    return ArchiveError::Kind::Io;
}

// Serialisable classes of the tests. Live instances are counted so that a
// leak or a double delete on an error path shows.
int g_live = 0;

class ArcItem : public CObject {
    DECLARE_SERIAL(ArcItem)
public:
    // The constructors add one to g_live and the destructor takes one away, so an unchanged count
    // after a failed load means the archive deleted as many objects as it created.
    ArcItem() { ++g_live; }
    explicit ArcItem(DWORD v) : value(v) { ++g_live; }
    ~ArcItem() override { --g_live; }
    void Serialize(CArchive& ar) override
    {
        // The whole record is the DWORD, four little-endian bytes, such as {0x11, 0, 0, 0} for
        // 0x11.
        if (ar.IsStoring()) {
            ar << value;
        } else {
            ar >> value;
        }
    }
    DWORD value = 0;
};
IMPLEMENT_SERIAL(ArcItem, 1)

// Versionable; owns a child object written inside its own record.
class ArcNode : public CObject {
    DECLARE_SERIAL(ArcNode)
public:
    ArcNode() { ++g_live; }
    // A loaded node owns the child that ReadObject returned for it, so a later back reference to
    // that child must not be deleted on its own.
    ~ArcNode() override
    {
        --g_live;
        delete child;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << name;
            ar.WriteObject(child);
        } else {
            // Kept so the versionable test can compare the schema the archive reports during this
            // load with the WORD stored in the class tag.
            loadedSchema = ar.GetObjectSchema();
            ar >> name;
            // A null child is stored as the tag 0x0000 and reads back as nullptr; passing the
            // expected class makes a record of another class fail with BadClass.
            child = static_cast<ArcItem*>(ar.ReadObject(&ArcItem::classRuntime));
        }
    }
    std::string name;
    ArcItem* child = nullptr;
    UINT loadedSchema = 0;
};
// Stored with schema 3; the versionable flag lets a load accept any stored schema and hand it to
// Serialize, while a fixed schema such as ArcItem's 1 must match exactly.
IMPLEMENT_SERIAL(ArcNode, CRuntimeClass::VERSIONABLE_SCHEMA | 3)

class ArcThrows : public CObject {
    DECLARE_SERIAL(ArcThrows)
public:
    ArcThrows() { ++g_live; }
    ~ArcThrows() override { --g_live; }
    void Serialize(CArchive& ar) override
    {
        // Storing writes an empty record; loading throws only after the archive has created the
        // object, which is the case where the archive itself has to delete it.
        if (ar.IsLoading()) throw ArchiveError(ArchiveError::Kind::BadData, "refused");
    }
};
IMPLEMENT_SERIAL(ArcThrows, 1)

class ArcNoClass : public CObject {};

// Each case writes one value, compares the bytes, reads the same bytes back, and then reads them
// again with the last byte missing. For example the DWORD 0x12345678 comes out lowest byte first
// as 78 56 34 12, and the double -2.5 ends in the bytes 0x04 0xC0.
TEST(Archive, IntegersAndFloatsAreLittleEndian)
{
    struct Case {
        const char* name;
        std::function<void(CArchive&)> write;
        std::function<void(CArchive&)> readAndCheck;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"BYTE", [](CArchive& a) { a << BYTE{0xAB}; },
         [](CArchive& a) { BYTE v; a >> v; EXPECT_EQ(v, 0xAB); }, {0xAB}},
        {"WORD", [](CArchive& a) { a << WORD{0x1234}; },
         [](CArchive& a) { WORD v; a >> v; EXPECT_EQ(v, 0x1234); }, {0x34, 0x12}},
        {"DWORD", [](CArchive& a) { a << DWORD{0x12345678}; },
         [](CArchive& a) { DWORD v; a >> v; EXPECT_EQ(v, 0x12345678u); }, {0x78, 0x56, 0x34, 0x12}},
        {"uint64", [](CArchive& a) { a << std::uint64_t{0x0102030405060708ull}; },
         [](CArchive& a) { std::uint64_t v; a >> v; EXPECT_EQ(v, 0x0102030405060708ull); },
         {8, 7, 6, 5, 4, 3, 2, 1}},
        {"int8", [](CArchive& a) { a << std::int8_t{-2}; },
         [](CArchive& a) { std::int8_t v; a >> v; EXPECT_EQ(v, -2); }, {0xFE}},
        {"int16", [](CArchive& a) { a << std::int16_t{-2}; },
         [](CArchive& a) { std::int16_t v; a >> v; EXPECT_EQ(v, -2); }, {0xFE, 0xFF}},
        {"int32", [](CArchive& a) { a << std::int32_t{-2}; },
         [](CArchive& a) { std::int32_t v; a >> v; EXPECT_EQ(v, -2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"int64", [](CArchive& a) { a << std::int64_t{INT64_MIN}; },
         [](CArchive& a) { std::int64_t v; a >> v; EXPECT_EQ(v, INT64_MIN); }, {0, 0, 0, 0, 0, 0, 0, 0x80}},
        {"float", [](CArchive& a) { a << 1.0f; },
         [](CArchive& a) { float v; a >> v; EXPECT_EQ(v, 1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"double", [](CArchive& a) { a << -2.5; },
         [](CArchive& a) { double v; a >> v; EXPECT_EQ(v, -2.5); }, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive out(CArchive::store);
        c.write(out);
        EXPECT_EQ(out.Bytes(), c.expected);
        // Loads from the expected bytes rather than from out, so a reader that only matched a
        // wrong writer would still fail.
        CArchive in(CArchive::load, c.expected);
        c.readAndCheck(in);
        // A zero remainder shows the read consumed exactly the width that was written.
        EXPECT_EQ(in.Remaining(), 0u);
        // One byte short is an end of file, not a read past the buffer.
        Bytes shorter(c.expected.begin(), c.expected.end() - 1);
        CArchive cut(CArchive::load, shorter);
        EXPECT_EQ(KindOf([&] { c.readAndCheck(cut); }), ArchiveError::Kind::EndOfFile);
    }
}

// A string is written as a length prefix and the raw characters: one byte below 255, else 0xFF and
// a WORD below 65534, else 0xFF, 0xFFFF and a DWORD. For 70000 = 0x11170 the DWORD is 70 11 01 00.
TEST(Archive, StringLengthPrefixes)
{
    const std::vector<std::pair<size_t, Bytes>> cases = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& [length, prefix] : cases) {
        SCOPED_TRACE(length);
        std::string text(length, 'x');
        // Cycling letters rather than one repeated letter make a dropped or shifted byte change
        // the text.
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
        CArchive out(CArchive::store);
        out << text;
        // ASSERT stops this case when the size is off, since the slices below rely on the prefix
        // fitting in the output.
        ASSERT_EQ(out.Bytes().size(), prefix.size() + length);
        EXPECT_EQ(Bytes(out.Bytes().begin(), out.Bytes().begin() + prefix.size()), prefix);
        EXPECT_EQ(Bytes(out.Bytes().begin() + prefix.size(), out.Bytes().end()), Text(text));

        CArchive in(CArchive::load, out.Bytes());
        std::string back;
        in >> back;
        EXPECT_EQ(back, text);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

// The first case is a 0xFF, 0xFFFE escape followed by a length, which this reader refuses as
// BadData; a length with too few bytes after it is an end of file, including an escape cut before
// its WORD.
TEST(Archive, BadStringLengthsAreRefused)
{
    const std::vector<std::pair<Bytes, ArchiveError::Kind>> cases = {
        // the old wide-string marker
        {{0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b', 0}, ArchiveError::Kind::BadData},
        // a length larger than the data
        {{0x05, 'a', 'b'}, ArchiveError::Kind::EndOfFile},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, ArchiveError::Kind::EndOfFile},
        {{0xFF, 0x00}, ArchiveError::Kind::EndOfFile},
    };
    for (const auto& [bytes, kind] : cases) {
        CArchive in(CArchive::load, bytes);
        std::string s;
        EXPECT_EQ(KindOf([&] { in >> s; }), kind);
    }
}

// A count is one WORD up to 0xFFFE, while 0xFFFF is an escape followed by a DWORD, so 70000
// becomes FF FF and then 70 11 01 00.
TEST(Archive, CountPrefixes)
{
    const std::vector<std::pair<DWORD, Bytes>> cases = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& [count, bytes] : cases) {
        SCOPED_TRACE(count);
        CArchive out(CArchive::store);
        out.WriteCount(count);
        EXPECT_EQ(out.Bytes(), bytes);
        // The count reads back when the elements can follow.
        Bytes withElements = bytes;
        // ReadCount(1) requires count one-byte elements after the prefix, so zeros are appended;
        // without them the count would be refused.
        withElements.resize(bytes.size() + count, 0);
        CArchive in(CArchive::load, withElements);
        EXPECT_EQ(in.ReadCount(1), count);
    }
}

// ReadCount(n) refuses as BadData a count whose count times n bytes do not remain after the
// prefix.
TEST(Archive, CountsThatCannotFitAreRefused)
{
    // Ten elements of four bytes need forty bytes after the count.
    Bytes enough = Concat({{0x0A, 0x00}, Bytes(40, 0)});
    CArchive ok(CArchive::load, enough);
    EXPECT_EQ(ok.ReadCount(4), 10u);

    Bytes shortBy1 = Concat({{0x0A, 0x00}, Bytes(39, 0)});
    CArchive bad(CArchive::load, shortBy1);
    EXPECT_EQ(KindOf([&] { bad.ReadCount(4); }), ArchiveError::Kind::BadData);

    // The escape plus 0xFFFFFFFF with no elements behind it is refused even with element size
    // zero.
    CArchive huge(CArchive::load, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(KindOf([&] { huge.ReadCount(0); }), ArchiveError::Kind::BadData);

    // CheckCount takes the count and element size directly: eight remaining bytes hold two
    // four-byte elements but not three, and the largest 64-bit count is refused too.
    CArchive check(CArchive::load, Bytes(8, 0));
    EXPECT_NO_THROW(check.CheckCount(2, 4));
    EXPECT_EQ(KindOf([&] { check.CheckCount(3, 4); }), ArchiveError::Kind::BadData);
    EXPECT_EQ(KindOf([&] { check.CheckCount(UINT64_MAX, 1); }), ArchiveError::Kind::BadData);
}

// Each class and each object takes the next index from one shared counter starting at 1. A new
// class is written as 0xFFFF, its schema WORD, a WORD name length and the name; a known class as
// its index with 0x8000 set; an object seen before as its plain index; null as 0x0000.
TEST(Archive, ObjectTagsAndBackReferences)
{
    ArcItem a(0x11), b(0x22);
    CArchive out(CArchive::store);
    out.WriteObject(&a);
    out.WriteObject(&b);
    out.WriteObject(&a);
    out.WriteObject(nullptr);

    const Bytes expected = Concat({
        {0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, Text("ArcItem"),  // new class, index 1
        {0x11, 0, 0, 0},                                        // a, index 2
        {0x01, 0x80},                                           // known class 1
        {0x22, 0, 0, 0},                                        // b, index 3
        {0x02, 0x00},                                           // a again
        {0x00, 0x00},                                           // NULL
    });
    EXPECT_EQ(out.Bytes(), expected);

    CArchive in(CArchive::load, expected);
    std::unique_ptr<CObject> ra(in.ReadObject());
    std::unique_ptr<CObject> rb(in.ReadObject(&ArcItem::classRuntime));
    // A back reference returns the pointer already handed out for a, not a new object, so it is
    // compared rather than owned.
    CObject* again = in.ReadObject();
    EXPECT_EQ(in.ReadObject(), nullptr);
    EXPECT_EQ(in.Remaining(), 0u);

    ASSERT_NE(dynamic_cast<ArcItem*>(ra.get()), nullptr);
    ASSERT_NE(dynamic_cast<ArcItem*>(rb.get()), nullptr);
    EXPECT_EQ(static_cast<ArcItem*>(ra.get())->value, 0x11u);
    EXPECT_EQ(static_cast<ArcItem*>(rb.get())->value, 0x22u);
    EXPECT_EQ(again, ra.get());
}

// Short tags stop at 0x7FFE; 0x7FFF is an escape followed by a DWORD, in which class references
// carry the bit 0x80000000.
TEST(Archive, LargeIndexesUseTheLongTag)
{
    // The class takes index 1 and 0x7FFC objects take 2..0x7FFD, so the next
    // entries straddle the last short index 0x7FFE.
    std::vector<std::unique_ptr<ArcItem>> items;
    CArchive out(CArchive::store);
    for (DWORD i = 0; i < 0x7FFC; ++i) {
        items.push_back(std::make_unique<ArcItem>(i));
        out.WriteObject(items.back().get());
    }
    // Only the bytes written after this point are compared; the 0x7FFC earlier records are checked
    // by reading them back.
    const size_t head = out.Bytes().size();
    ArcItem last(7);
    ArcNode node;
    node.name = "n";
    ArcNode node2;
    out.WriteObject(&last);   // object 0x7FFE, known class 1
    out.WriteObject(&last);   // short back reference 0x7FFE
    out.WriteObject(&node);   // new class 0x7FFF, object 0x8000
    out.WriteObject(&node2);  // known class 0x7FFF (long tag), object 0x8001
    out.WriteObject(&node2);  // long back reference 0x8001
    out.WriteObject(&node);   // long back reference 0x8000

    // The node record is a one-byte name length, 'n' and a null child tag 0x0000; node2's class
    // appears as FF 7F and then the DWORD 0x80007FFF, its empty record as 00 00 00, and its back
    // reference as FF 7F and then 0x00008001.
    const Bytes tail = Concat({
        {0x01, 0x80, 7, 0, 0, 0},
        {0xFE, 0x7F},
        {0xFF, 0xFF, 0x03, 0x00, 0x07, 0x00}, Text("ArcNode"), {0x01, 'n', 0x00, 0x00},
        {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80}, {0x00, 0x00, 0x00},
        {0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00},
        {0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00},
    });
    EXPECT_EQ(Bytes(out.Bytes().begin() + head, out.Bytes().end()), tail);

    CArchive in(CArchive::load, out.Bytes());
    std::vector<std::unique_ptr<CObject>> owned;
    // Every object is loaded in order so the read-side indexes line up with those written; owned
    // deletes them at the end.
    for (DWORD i = 0; i < 0x7FFC; ++i) owned.emplace_back(in.ReadObject());
    std::unique_ptr<CObject> rLast(in.ReadObject());
    EXPECT_EQ(in.ReadObject(), rLast.get());
    std::unique_ptr<CObject> rNode(in.ReadObject());
    std::unique_ptr<CObject> rNode2(in.ReadObject(&ArcNode::classRuntime));
    EXPECT_EQ(in.ReadObject(), rNode2.get());
    EXPECT_EQ(in.ReadObject(&ArcNode::classRuntime), rNode.get());
    EXPECT_EQ(static_cast<ArcItem*>(rLast.get())->value, 7u);
    EXPECT_EQ(static_cast<ArcNode*>(rNode.get())->name, "n");
    // A record from the middle must hold its own position, 0x1234, showing no record was skipped
    // or read twice.
    EXPECT_EQ(static_cast<ArcItem*>(owned[0x1234].get())->value, 0x1234u);
    EXPECT_EQ(in.Remaining(), 0u);
}

// Each case must fail with the given kind and leave no counted instance alive, checked through
// g_live; the last case stores schema 2 for ArcItem, whose fixed schema is 1.
TEST(Archive, UnknownOrMismatchedClassesAreRefused)
{
    struct Case {
        const char* name;
        Bytes bytes;
        const CRuntimeClass* expected;
        ArchiveError::Kind kind;
    };
    // A complete ArcItem record: the new class takes index 1, then the object takes index 2 with
    // value 1.
    const Bytes item = Concat({{0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, Text("ArcItem"), {1, 0, 0, 0}});
    const std::vector<Case> cases = {
        {"unknown name", Concat({{0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, Text("NoSuchX")}), nullptr,
         ArchiveError::Kind::BadClass},
        {"other class expected", item, &ArcNode::classRuntime, ArchiveError::Kind::BadClass},
        {"reference to unknown object", {0x05, 0x00}, nullptr, ArchiveError::Kind::BadData},
        {"reference to unknown class", {0x05, 0x80}, nullptr, ArchiveError::Kind::BadData},
        {"long reference to unknown object", {0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}, nullptr,
         ArchiveError::Kind::BadData},
        {"stored schema of a fixed class differs",
         Concat({{0xFF, 0xFF, 0x02, 0x00, 0x07, 0x00}, Text("ArcItem"), {1, 0, 0, 0}}), nullptr,
         ArchiveError::Kind::BadSchema},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive in(CArchive::load, c.bytes);
        // delete covers a read that unexpectedly succeeds; in the refused cases nothing is
        // returned, so the archive must already have freed any object it created.
        EXPECT_EQ(KindOf([&] { delete in.ReadObject(c.expected); }), c.kind);
        EXPECT_EQ(g_live, 0);
    }

    // A class index used as an object, and an object index used as a class.
    CArchive in(CArchive::load, Concat({item, {0x01, 0x00}, {0x02, 0x80}}));
    // Reading the item makes index 1 a class and index 2 an object; the next tags 0x0001 and
    // 0x8002 then name each index as the wrong kind.
    std::unique_ptr<CObject> first(in.ReadObject());
    EXPECT_EQ(KindOf([&] { in.ReadObject(); }), ArchiveError::Kind::BadData);
    EXPECT_EQ(KindOf([&] { in.ReadObject(); }), ArchiveError::Kind::BadData);

    CArchive out(CArchive::store);
    ArcNoClass plain;
    // ArcNoClass declares no serial runtime class, so storing it is refused as BadClass.
    EXPECT_EQ(KindOf([&] { out.WriteObject(&plain); }), ArchiveError::Kind::BadClass);
}

// The stored schemas 1, 3 and 7 all load although the class's own schema is 3, and each is what
// Serialize saw through GetObjectSchema.
TEST(Archive, VersionableSchemaIsHandedToTheObject)
{
    for (WORD stored : {WORD{1}, WORD{3}, WORD{7}}) {
        SCOPED_TRACE(stored);
        const Bytes bytes = Concat({{0xFF, 0xFF, static_cast<BYTE>(stored), 0x00, 0x07, 0x00}, Text("ArcNode"),
                                    {0x02, 'o', 'k', 0x00, 0x00}});
        CArchive in(CArchive::load, bytes);
        std::unique_ptr<CObject> obj(in.ReadObject());
        auto* node = dynamic_cast<ArcNode*>(obj.get());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->loadedSchema, stored);
        EXPECT_EQ(node->name, "ok");
        // Once the load returns, the archive reports (UINT)-1 rather than the schema of the
        // finished object.
        EXPECT_EQ(in.GetObjectSchema(), static_cast<UINT>(-1));
    }
    // Storing writes the class's own schema without the versionable flag.
    ArcNode node;
    CArchive out(CArchive::store);
    out.WriteObject(&node);
    // Bytes 2 and 3 follow the 0xFFFF new-class tag and hold the schema WORD: 3, with no flag bit.
    EXPECT_EQ(out.Bytes()[2], 3);
    EXPECT_EQ(out.Bytes()[3], 0);

    // ReadClass reports the stored schema, also for a later reference.
    const Bytes classes = Concat({{0xFF, 0xFF, 0x02, 0x00, 0x07, 0x00}, Text("ArcNode"), {0x01, 0x80}});
    CArchive in(CArchive::load, classes);
    UINT schema = 0;
    // The first call reads the new class tag and the second the reference 0x8001 to it; both
    // report the stored schema 2.
    EXPECT_EQ(in.ReadClass(nullptr, &schema), &ArcNode::classRuntime);
    EXPECT_EQ(schema, 2u);
    schema = 0;
    EXPECT_EQ(in.ReadClass(&ArcNode::classRuntime, &schema), &ArcNode::classRuntime);
    EXPECT_EQ(schema, 2u);
}

TEST(Archive, ObjectIsDeletedWhenItsReadFails)
{
    CArchive out(CArchive::store);
    ArcThrows t;
    // The second write stores only the back reference 0x0002 to the first record.
    out.WriteObject(&t);
    out.WriteObject(&t);
    const int before = g_live;
    CArchive in(CArchive::load, out.Bytes());
    // ArcThrows throws while loading, after the archive created it; g_live equal to before shows
    // the archive deleted it.
    EXPECT_EQ(KindOf([&] { in.ReadObject(); }), ArchiveError::Kind::BadData);
    EXPECT_EQ(g_live, before);
    // The reference to the lost object must not reach freed memory.
    EXPECT_EQ(KindOf([&] { in.ReadObject(); }), ArchiveError::Kind::BadData);
}

// Builds one archive with a scalar, a string, a 300-character name that needs the long prefix, a
// count, nested and shared objects, a null and a float, then loads every proper prefix of it. Each
// cut must fail with EndOfFile or BadData, the latter for example when ReadCount finds too few
// bytes after the count, and leave g_live unchanged.
TEST(Archive, TruncatedInputAtEveryCutPoint)
{
    // A small archive with a bit of everything.
    ArcNode node;
    node.name = std::string(300, 'q');
    // Owned by node, whose destructor deletes it; it is written again below as a back reference.
    node.child = new ArcItem(5);
    ArcItem loose(9);
    CArchive out(CArchive::store);
    out << WORD{0xBEEF} << std::string("head");
    out.WriteCount(2);
    out.WriteObject(&node);
    out.WriteObject(&loose);
    out.WriteObject(node.child);
    out.WriteObject(nullptr);
    out << -1.5f;
    const Bytes full = out.Bytes();

    // The unique_ptrs free a and b when a later read throws; the child is reached through a and
    // freed by ArcNode's destructor.
    auto readAll = [](CArchive& in) {
        WORD w;
        std::string s;
        in >> w >> s;
        const DWORD n = in.ReadCount(2);
        std::unique_ptr<CObject> a(in.ReadObject(&ArcNode::classRuntime));
        std::unique_ptr<CObject> b(in.ReadObject());
        // Not owned here: it is the same object as a's child.
        CObject* childAgain = in.ReadObject();
        EXPECT_EQ(childAgain, static_cast<ArcNode*>(a.get())->child);
        EXPECT_EQ(in.ReadObject(), nullptr);
        float f;
        in >> f;
        EXPECT_EQ(n, 2u);
        EXPECT_EQ(f, -1.5f);
    };
    {
        CArchive in(CArchive::load, full);
        readAll(in);
        EXPECT_EQ(in.Remaining(), 0u);
    }
    // The stored objects stay alive for the whole loop, so this baseline includes them.
    const int live = g_live;
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        CArchive in(CArchive::load, Bytes(full.begin(), full.begin() + cut));
        const auto kind = KindOf([&] { readAll(in); });
        EXPECT_TRUE(kind == ArchiveError::Kind::EndOfFile || kind == ArchiveError::Kind::BadData);
        EXPECT_EQ(g_live, live);
    }
}

// Store operations on a load archive, and loads on a store archive, throw ArchiveError.
TEST(Archive, WrongDirectionIsRefused)
{
    CArchive in(CArchive::load, {1, 2, 3, 4});
    EXPECT_THROW(in << DWORD{1}, ArchiveError);
    EXPECT_THROW(in.WriteObject(nullptr), ArchiveError);
    CArchive out(CArchive::store);
    DWORD v;
    EXPECT_THROW(out >> v, ArchiveError);
}

class ArchiveFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own folder under the process temp folder, named by the random seed
        // and the test name, and emptied first in case an earlier run left it behind.
        dir_ = ProcessTempDir() /
               ("archive_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Counts only the entries directly in the folder, so a temporary file left beside the target
    // shows as an extra entry.
    size_t FileCount() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                 std::filesystem::directory_iterator()));
    }
    std::filesystem::path dir_;
};

TEST_F(ArchiveFiles, WriteThenReadBack)
{
    const std::string path = (dir_ / "project.dvx").string();
    const Bytes first = {1, 2, 3, 0, 255};
    // Replaces the file three times, with a short buffer, a 200000-byte one and an empty one; each
    // read returns exactly the last bytes written.
    WriteFileAtomically(path, first);
    EXPECT_EQ(ReadWholeFile(path), first);
    const Bytes second(200000, 0x5A);
    WriteFileAtomically(path, second);
    EXPECT_EQ(ReadWholeFile(path), second);
    WriteFileAtomically(path, {});
    EXPECT_TRUE(ReadWholeFile(path).empty());
    EXPECT_EQ(FileCount(), 1u);  // no temporary left behind
}

TEST_F(ArchiveFiles, FailedWriteLeavesTheOldFile)
{
    const std::string path = (dir_ / "project.dvx").string();
    WriteFileAtomically(path, {9, 8, 7});
    // A folder in the way of the rename: the write fails, the target stays.
    const std::string blocked = (dir_ / "blocked").string();
    std::filesystem::create_directories(dir_ / "blocked" / "inside");
    // The target named blocked is a folder that holds another folder; a target inside a missing
    // folder fails as well, both as Io.
    EXPECT_EQ(KindOf([&] { WriteFileAtomically(blocked, {1}); }), ArchiveError::Kind::Io);
    EXPECT_EQ(KindOf([&] { WriteFileAtomically((dir_ / "missing" / "x.dvx").string(), {1}); }),
              ArchiveError::Kind::Io);
    EXPECT_EQ(ReadWholeFile(path), (Bytes{9, 8, 7}));
    EXPECT_EQ(FileCount(), 2u);  // the file and the folder, no temporary

    // The write of the file itself fails part-way (the file system refuses
    // to let it grow): the old bytes stay and nothing else is left.
    const int status = RunInChild([&] {
        // Status 2 means the limit could not be set, 3 a failure of another kind and 1 a write
        // reported as successful; only 0, an Io error, passes.
        if (!LimitFileSize(4096)) return 2;
        try {
            WriteFileAtomically(path, Bytes(65536, 0x5A));
        } catch (const ArchiveError& e) {
            return e.kind() == ArchiveError::Kind::Io ? 0 : 3;
        }
        return 1;  // reported as written
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(path), (Bytes{9, 8, 7}));
    EXPECT_EQ(FileCount(), 2u);
}

TEST_F(ArchiveFiles, ReadingMissingFileOrFolderFails)
{
    // A missing file, a folder and an empty path are each refused as Io rather than read as empty.
    EXPECT_EQ(KindOf([&] { ReadWholeFile((dir_ / "none.dvx").string()); }), ArchiveError::Kind::Io);
    EXPECT_EQ(KindOf([&] { ReadWholeFile(dir_.string()); }), ArchiveError::Kind::Io);
    EXPECT_EQ(KindOf([&] { ReadWholeFile(""); }), ArchiveError::Kind::Io);
}

}  // namespace

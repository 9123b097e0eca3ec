/*
 * Stores into or loads from a byte vector: integers little-endian byte by byte, floats by their
 * bit patterns, strings and counts behind length prefixes. Objects and classes go out as tags: a
 * first occurrence carries the class name or the object's data and takes the next index, and a
 * later one writes only a reference to that index. storeMap_ holds the indexes when storing,
 * loadMap_ when loading, with slot 0 standing for the null tag. Every read checks the bytes left
 * first and throws ArchiveError otherwise; two helpers read a whole file and replace one through a
 * temporary file.
 */
#include "Archive.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <type_traits>

namespace {

// Tag layout: 0 is null, 0xFFFF introduces a class, the 0x8000 bit marks a class reference, and
// 0x7FFF is followed by a DWORD index whose 0x80000000 bit marks a class.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000u;
// Indexes stay below the big class flag with room to spare.
constexpr DWORD kMaxIndex = 0x3FFFFFFEu;
// A WORD string length of 0xFFFE announced a wide string in old archives;
// this format never writes one.
constexpr WORD kWideStringMarker = 0xFFFE;

// Registry of run-time classes by name. Function-local so registrations from
// static objects in any translation unit find it constructed.
std::map<std::string, const CRuntimeClass*>& ClassRegistry()
{
    static std::map<std::string, const CRuntimeClass*> registry;
    return registry;
}

// Writes the low size bytes of value, lowest first: the WORD 0x1234 becomes 34 12.
template <typename T>
void PutLittleEndian(std::vector<BYTE>& out, T value, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        out.push_back(static_cast<BYTE>(static_cast<std::uint64_t>(value) >> (8 * i)));
    }
}

// Reassembles size bytes, lowest first, into an unsigned value; the callers have checked that the
// bytes exist.
std::uint64_t GetLittleEndian(const BYTE* in, size_t size)
{
    std::uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

}  // namespace

CRuntimeClass::CRuntimeClass(const char* name, UINT schema, CObject* (*create)())
    : m_lpszClassName(name), m_wSchema(schema), m_pfnCreateObject(create)
{
    // emplace keeps the first class registered under a name, so a later class with the same name
    // is never found by FromName; a null name is never registered.
    if (name) ClassRegistry().emplace(name, this);
}

const CRuntimeClass* CRuntimeClass::FromName(const std::string& name)
{
    const auto& registry = ClassRegistry();
    const auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}

CArchive::CArchive(Mode mode, std::vector<BYTE> bytes, std::string filePath)
    : mode_(mode), bytes_(std::move(bytes)), filePath_(std::move(filePath))
{
    loadMap_.emplace_back();  // index 0 is the NULL tag
}

void CArchive::Need(size_t size) const
{
    // The mode is checked before the size, so a storing archive reports the wrong mode rather than
    // end of file.
    RequireLoading();
    if (size > Remaining()) {
        throw ArchiveError(ArchiveError::Kind::EndOfFile,
                           "unexpected end of archive at byte " + std::to_string(pos_));
    }
}

void CArchive::RequireLoading() const
{
    if (!IsLoading()) throw ArchiveError(ArchiveError::Kind::BadData, "archive is not open for reading");
}

void CArchive::RequireStoring() const
{
    if (!IsStoring()) throw ArchiveError(ArchiveError::Kind::BadData, "archive is not open for writing");
}

void CArchive::Write(const void* data, size_t size)
{
    RequireStoring();
    if (size == 0) return;
    const BYTE* p = static_cast<const BYTE*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

void CArchive::Read(void* data, size_t size)
{
    // Need throws before anything is copied or pos_ moves, so a short archive keeps its position.
    Need(size);
    if (size == 0) return;
    std::memcpy(data, bytes_.data() + pos_, size);
    pos_ += size;
}

// Integers are written byte by byte so the layout does not depend on the host.
#define DORVANE_ARCHIVE_INT(T)                                                 \
    CArchive& CArchive::operator<<(T v)                                        \
    {                                                                          \
        RequireStoring();                                                      \
        PutLittleEndian(bytes_, static_cast<std::make_unsigned_t<T>>(v), sizeof(T)); \
        return *this;                                                          \
    }                                                                          \
    CArchive& CArchive::operator>>(T& v)                                       \
    {                                                                          \
        Need(sizeof(T));                                                       \
        v = static_cast<T>(static_cast<std::make_unsigned_t<T>>(               \
            GetLittleEndian(bytes_.data() + pos_, sizeof(T))));                \
        pos_ += sizeof(T);                                                     \
        return *this;                                                          \
    }

// Each expansion defines both directions; signed values go through their unsigned type, so the
// int16_t -2 is stored as FE FF and read back from 0xFFFE as -2.
DORVANE_ARCHIVE_INT(BYTE)
DORVANE_ARCHIVE_INT(WORD)
DORVANE_ARCHIVE_INT(DWORD)
DORVANE_ARCHIVE_INT(std::uint64_t)
DORVANE_ARCHIVE_INT(std::int8_t)
DORVANE_ARCHIVE_INT(std::int16_t)
DORVANE_ARCHIVE_INT(std::int32_t)
DORVANE_ARCHIVE_INT(std::int64_t)
#undef DORVANE_ARCHIVE_INT

CArchive& CArchive::operator<<(float v)
{
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    return *this << bits;
}

CArchive& CArchive::operator<<(double v)
{
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    return *this << bits;
}

CArchive& CArchive::operator>>(float& v)
{
    std::uint32_t bits;
    *this >> bits;
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    std::uint64_t bits;
    *this >> bits;
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

// Length prefix by size: below 0xFF one byte; below 0xFFFE the byte 0xFF and a WORD; otherwise
// 0xFF, 0xFFFF and a DWORD. A 300-byte string starts FF 2C 01, and a length of exactly 0xFFFE
// takes the DWORD form, so the wide-string marker is never written.
CArchive& CArchive::operator<<(const std::string& v)
{
    RequireStoring();
    const size_t n = v.size();
    if (n < 0xFF) {
        *this << static_cast<BYTE>(n);
    } else if (n < kWideStringMarker) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(n);
    } else {
        if (n > 0xFFFFFFFFu) {
            throw ArchiveError(ArchiveError::Kind::BadData, "string too long for the archive");
        }
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(n);
    }
    Write(v.data(), n);
    return *this;
}

CArchive& CArchive::operator>>(std::string& v)
{
    BYTE b;
    *this >> b;
    size_t n = b;
    if (b == 0xFF) {
        WORD w;
        *this >> w;
        // The marker is rejected; pos_ - 3 points back at the start of the prefix, its byte and
        // its WORD.
        if (w == kWideStringMarker) {
            throw ArchiveError(ArchiveError::Kind::BadData,
                               "wide string at byte " + std::to_string(pos_ - 3) + " is not supported");
        }
        n = w;
        if (w == 0xFFFF) {
            DWORD d;
            *this >> d;
            n = d;
        }
    }
    Need(n);  // before allocating: a bad length must not cost memory
    v.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return *this;
}

void CArchive::WriteCount(DWORD count)
{
    // Counts below 0xFFFF take one WORD, others the WORD 0xFFFF and a DWORD, so 70000 becomes FF
    // FF 70 11 01 00.
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
    } else {
        *this << static_cast<WORD>(0xFFFF) << count;
    }
}

DWORD CArchive::ReadCount(size_t minElementSize)
{
    WORD w;
    *this >> w;
    DWORD count = w;
    if (w == 0xFFFF) *this >> count;
    // The count is checked against the bytes left before any caller allocates for it.
    CheckCount(count, minElementSize);
    return count;
}

void CArchive::CheckCount(std::uint64_t count, size_t minElementSize) const
{
    RequireLoading();
    // Every element takes at least one byte, whatever the caller says.
    const std::uint64_t unit = minElementSize == 0 ? 1 : minElementSize;
    // Dividing instead of multiplying cannot overflow: with 10 bytes left and 4-byte elements at
    // most 2 pass, and 3 throws.
    if (count > Remaining() / unit) {
        throw ArchiveError(ArchiveError::Kind::BadData,
                           "count " + std::to_string(count) + " at byte " + std::to_string(pos_) +
                               " exceeds the data left");
    }
}

DWORD CArchive::NewIndex()
{
    // The limit keeps every index clear of the class bits of both tag forms.
    if (nextIndex_ > kMaxIndex) {
        throw ArchiveError(ArchiveError::Kind::BadData, "too many objects in one archive");
    }
    return nextIndex_++;
}

void CArchive::WriteTagIndex(DWORD index, bool isClass)
{
    // Indexes below 0x7FFF fit one WORD, with 0x8000 added for a class, so class 5 is 0x8005;
    // larger ones write 0x7FFF, then a DWORD with 0x80000000 added for a class.
    if (index < kBigObjectTag) {
        *this << static_cast<WORD>(isClass ? (kClassTag | index) : index);
    } else {
        *this << kBigObjectTag << (isClass ? (kBigClassTag | index) : index);
    }
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    RequireStoring();
    // A class needs a name, since loading finds classes by name.
    if (!cls || !cls->m_lpszClassName) {
        throw ArchiveError(ArchiveError::Kind::BadClass, "class cannot be written to an archive");
    }
    // A class already written is referred to by its index only.
    const auto it = storeMap_.find(cls);
    if (it != storeMap_.end()) {
        WriteTagIndex(it->second, true);
        return;
    }
    // The new-class record is the tag, the schema, the name length and the name without
    // terminator; the index is taken only after it is written.
    const size_t nameLength = std::strlen(cls->m_lpszClassName);
    if (nameLength > 0xFFFF) {
        throw ArchiveError(ArchiveError::Kind::BadClass, "class name too long");
    }
    *this << kNewClassTag << cls->StoredSchema() << static_cast<WORD>(nameLength);
    Write(cls->m_lpszClassName, nameLength);
    storeMap_[cls] = NewIndex();
}

void CArchive::WriteObject(const CObject* object)
{
    RequireStoring();
    if (!object) {
        *this << kNullTag;
        return;
    }
    // The same pointer written again becomes a reference, so a shared object is stored once and a
    // cycle ends.
    const auto it = storeMap_.find(object);
    if (it != storeMap_.end()) {
        WriteTagIndex(it->second, false);
        return;
    }
    const CRuntimeClass* cls = object->GetRuntimeClass();
    if (!cls) {
        throw ArchiveError(ArchiveError::Kind::BadClass, "object has no run-time class");
    }
    WriteClass(cls);
    // Entered before its data so that objects pointing back to it write a reference.
    storeMap_[object] = NewIndex();
    // Serialize is not const, hence the cast; the object's data follows its class tag directly.
    const_cast<CObject*>(object)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClassAfterTag(WORD tag, DWORD bigTag, UINT* schema)
{
    if (tag == kNewClassTag) {
        WORD storedSchema;
        WORD nameLength;
        *this >> storedSchema >> nameLength;
        Need(nameLength);
        std::string name(reinterpret_cast<const char*>(bytes_.data() + pos_), nameLength);
        pos_ += nameLength;
        const CRuntimeClass* cls = CRuntimeClass::FromName(name);
        if (!cls) {
            throw ArchiveError(ArchiveError::Kind::BadClass, "unknown class \"" + name + "\" in archive");
        }
        // Versionable classes accept any stored schema and leave it to their Serialize; others
        // must match exactly.
        if (!cls->IsVersionable() && storedSchema != cls->StoredSchema()) {
            throw ArchiveError(ArchiveError::Kind::BadSchema,
                               "class " + name + " stored with schema " + std::to_string(storedSchema) +
                                   ", expected " + std::to_string(cls->StoredSchema()));
        }
        LoadEntry entry;
        entry.cls = cls;
        entry.schema = storedSchema;
        // The index is the entry's position in loadMap_; NewIndex only counts it and enforces the
        // limit.
        NewIndex();
        loadMap_.push_back(entry);
        if (schema) *schema = storedSchema;
        return cls;
    }
    const bool isClass = tag == kBigObjectTag ? (bigTag & kBigClassTag) != 0 : (tag & kClassTag) != 0;
    const DWORD index = tag == kBigObjectTag ? (bigTag & ~kBigClassTag) : (tag & ~kClassTag);
    // A class reference must carry the class bit and point at an earlier class entry, not at slot
    // 0 or an object.
    if (!isClass || index == 0 || index >= loadMap_.size() || !loadMap_[index].cls ||
        loadMap_[index].object) {
        throw ArchiveError(ArchiveError::Kind::BadData, "bad class reference " + std::to_string(index) +
                                                            " at byte " + std::to_string(pos_));
    }
    if (schema) *schema = loadMap_[index].schema;
    return loadMap_[index].cls;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, UINT* schema)
{
    WORD tag;
    *this >> tag;
    DWORD bigTag = 0;
    // A null tag has no class bit and so throws as a bad class reference.
    if (tag == kBigObjectTag) *this >> bigTag;
    UINT stored = 0;
    const CRuntimeClass* cls = ReadClassAfterTag(tag, bigTag, &stored);
    // A null expected accepts any class; otherwise the match is exact, so a derived class is
    // refused.
    if (expected && cls != expected) {
        throw ArchiveError(ArchiveError::Kind::BadClass,
                           std::string("class ") + cls->m_lpszClassName + " where " +
                               expected->m_lpszClassName + " was expected");
    }
    if (schema) *schema = stored;
    return cls;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    WORD tag;
    *this >> tag;
    // Null comes back as nullptr without any entry being added.
    if (tag == kNullTag) return nullptr;
    DWORD bigTag = 0;
    if (tag == kBigObjectTag) *this >> bigTag;

    const bool isClass = tag == kBigObjectTag ? (bigTag & kBigClassTag) != 0 : (tag & kClassTag) != 0;
    if (!isClass) {
        const DWORD index = tag == kBigObjectTag ? bigTag : tag;
        if (index == 0 || index >= loadMap_.size() || !loadMap_[index].object) {
            throw ArchiveError(ArchiveError::Kind::BadData, "bad object reference " + std::to_string(index) +
                                                                " at byte " + std::to_string(pos_));
        }
        CObject* object = loadMap_[index].object;
        if (expected && object->GetRuntimeClass() != expected) {
            throw ArchiveError(ArchiveError::Kind::BadClass, std::string("object reference where ") +
                                                                 expected->m_lpszClassName + " was expected");
        }
        // A reference returns the object already created, so two references yield one pointer.
        return object;
    }

    UINT storedSchema = 0;
    const CRuntimeClass* cls = ReadClassAfterTag(tag, bigTag, &storedSchema);
    if (expected && cls != expected) {
        throw ArchiveError(ArchiveError::Kind::BadClass,
                           std::string("class ") + cls->m_lpszClassName + " where " +
                               expected->m_lpszClassName + " was expected");
    }
    // The unique_ptr owns the object until Serialize succeeds; on a throw it is deleted, and
    // release hands ownership to the caller.
    std::unique_ptr<CObject> object(cls->CreateObject());
    if (!object) {
        throw ArchiveError(ArchiveError::Kind::BadClass,
                           std::string("class ") + cls->m_lpszClassName + " cannot be created");
    }
    // Entered before its data so that references back to it resolve.
    const size_t index = loadMap_.size();
    NewIndex();
    LoadEntry entry;
    entry.object = object.get();
    loadMap_.push_back(entry);
    // The object's Serialize must fetch its schema with GetObjectSchema before reading nested
    // objects, because a nested ReadObject sets schema_ and resets it to -1 when done.
    schema_ = storedSchema;
    try {
        object->Serialize(*this);
    } catch (...) {
        // The object and whatever it read are gone: no later reference may reach them.
        for (size_t i = index; i < loadMap_.size(); ++i) loadMap_[i].object = nullptr;
        schema_ = static_cast<UINT>(-1);
        throw;
    }
    schema_ = static_cast<UINT>(-1);
    return object.release();
}

UINT CArchive::GetObjectSchema()
{
    // The schema is handed out once; a second call returns -1.
    const UINT schema = schema_;
    schema_ = static_cast<UINT>(-1);
    return schema;
}

std::vector<BYTE> ReadWholeFile(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || std::filesystem::is_directory(path, ec)) {
        throw ArchiveError(ArchiveError::Kind::Io, "cannot read file \"" + path + "\"");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ArchiveError(ArchiveError::Kind::Io, "cannot open file \"" + path + "\"");
    std::vector<BYTE> bytes;
    char buffer[65536];
    // Reads 64 KiB at a time; gcount takes the partial last chunk, and end of file ends the loop
    // without counting as an error.
    while (in) {
        in.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    }
    // Only bad() marks a failed read; eof and fail are how the loop normally ends.
    if (in.bad()) throw ArchiveError(ArchiveError::Kind::Io, "cannot read file \"" + path + "\"");
    return bytes;
}

void WriteFileAtomically(const std::string& path, const std::vector<BYTE>& bytes)
{
    if (path.empty()) throw ArchiveError(ArchiveError::Kind::Io, "no file name given");
    // A fresh name next to the target, so the rename stays on one file system
    // and never replaces a file someone else is writing.
    std::string temp;
    std::FILE* file = nullptr;
    // Tries path.~0.tmp up to path.~999.tmp; the x mode creates the file only if it does not exist
    // yet.
    for (int attempt = 0; attempt < 1000 && !file; ++attempt) {
        temp = path + ".~" + std::to_string(attempt) + ".tmp";
        file = std::fopen(temp.c_str(), "wbx");
        std::error_code ec;
        if (!file && !std::filesystem::exists(temp, ec)) break;  // not a name clash: give up
    }
    if (!file) throw ArchiveError(ArchiveError::Kind::Io, "cannot create a file next to \"" + path + "\"");

    // Each step's result is combined after its call, so fflush and fclose run even when the write
    // failed.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    std::error_code ec;
    if (ok) {
        // The target is touched only by the rename, after the data is written and the file closed;
        // on any failure the temporary is removed and the target is left as it was.
        std::filesystem::rename(temp, path, ec);
        ok = !ec;
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        throw ArchiveError(ArchiveError::Kind::Io, "cannot write file \"" + path + "\"");
    }
}

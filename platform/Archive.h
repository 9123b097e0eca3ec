#pragma once
// Binary project archive in the layout of the classic document archive:
// little-endian integers, length-prefixed strings without terminator, counts,
// and object/class tags that let a reader recreate objects by class name.
//
// Strings: length < 255 -> BYTE length; < 0xFFFE -> 0xFF, WORD length;
//          otherwise    -> 0xFF, 0xFFFF, DWORD length. Then the bytes.
// Counts:  < 0xFFFF -> WORD; otherwise 0xFFFF, DWORD.
// Objects: NULL -> WORD 0. A class written for the first time -> WORD 0xFFFF,
//          WORD schema, WORD name length, name bytes, then the object's data.
//          A class already written -> WORD 0x8000 | class index. An object
//          already written -> WORD object index. Indexes count classes and
//          objects together from 1 in the order they were first written
//          (large indexes use WORD 0x7FFF + DWORD).
//
// Reading past the end, or data that cannot be right, throws ArchiveError and
// never reads outside the buffer.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "WinTypes.h"

class CArchive;
class CObject;

class ArchiveError : public std::runtime_error {
public:
    enum class Kind { EndOfFile, BadData, BadClass, BadSchema, Io };
    ArchiveError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Run-time class of a serialisable object: its name, schema and factory.
// Instances are static; they register themselves so a reader can find a class
// by name.
struct CRuntimeClass {
    // Marks a schema whose objects accept older versions (the reader then
    // hands the stored schema to the object instead of refusing it).
    static constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

    const char* m_lpszClassName;
    UINT m_wSchema;  // may carry VERSIONABLE_SCHEMA
    CObject* (*m_pfnCreateObject)();

    CRuntimeClass(const char* name, UINT schema, CObject* (*create)());
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    WORD StoredSchema() const { return static_cast<WORD>(m_wSchema & 0xFFFFu); }
    bool IsVersionable() const { return (m_wSchema & VERSIONABLE_SCHEMA) != 0; }

    static const CRuntimeClass* FromName(const std::string& name);
};

class CObject {
public:
    virtual ~CObject() = default;
    // Classes that can be written as objects return their run-time class.
    virtual const CRuntimeClass* GetRuntimeClass() const { return nullptr; }
    virtual void Serialize(CArchive&) {}
};

// Declares and defines the run-time class of a serialisable class with a
// factory that uses the default constructor.
#define DECLARE_SERIAL(cls)                                             \
public:                                                                 \
    static const CRuntimeClass classRuntime;                            \
    static CObject* CreateObject();                                     \
    const CRuntimeClass* GetRuntimeClass() const override { return &classRuntime; }

#define IMPLEMENT_SERIAL(cls, schema)                                   \
    CObject* cls::CreateObject() { return new cls; }                    \
    const CRuntimeClass cls::classRuntime(#cls, (schema), &cls::CreateObject);

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // A storing archive appends to the given bytes (normally none); a loading
    // archive reads them.
    explicit CArchive(Mode mode, std::vector<BYTE> bytes = {}, std::string filePath = {});

    bool IsLoading() const { return mode_ == load; }
    bool IsStoring() const { return mode_ == store; }

    // The path of the file the archive is attached to (empty for memory).
    const std::string& GetFilePath() const { return filePath_; }
    void SetFilePath(std::string path) { filePath_ = std::move(path); }

    // Written bytes (storing) or the whole input (loading).
    const std::vector<BYTE>& Bytes() const { return bytes_; }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return bytes_.size() - pos_; }

    // Raw bytes.
    void Write(const void* data, size_t size);
    void Read(void* data, size_t size);  // throws EndOfFile when short

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(WORD v);
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(std::uint64_t v);
    CArchive& operator<<(std::int8_t v);
    CArchive& operator<<(std::int16_t v);
    CArchive& operator<<(std::int32_t v);
    CArchive& operator<<(std::int64_t v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const std::string& v);

    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(std::uint64_t& v);
    CArchive& operator>>(std::int8_t& v);
    CArchive& operator>>(std::int16_t& v);
    CArchive& operator>>(std::int32_t& v);
    CArchive& operator>>(std::int64_t& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(std::string& v);

    // Writes value when storing, reads it when loading: for record fields
    // that travel the same way in both directions.
    template <typename T>
    CArchive& Transfer(T& value)
    {
        return IsStoring() ? (*this << value) : (*this >> value);
    }

    // Element counts of collections. ReadCount refuses a count that cannot
    // fit in the bytes left when each element takes at least minElementSize.
    void WriteCount(DWORD count);
    DWORD ReadCount(size_t minElementSize = 1);
    // Throws BadData unless count elements of minElementSize bytes can still
    // be read; readers call it before allocating for a count they read.
    void CheckCount(std::uint64_t count, size_t minElementSize) const;

    // Objects with their class tags (see the file comment). WriteObject of an
    // object without a run-time class throws BadClass.
    void WriteObject(const CObject* object);
    // Reads a tagged object. A new object is created by its class name and
    // reads itself; the caller owns it. A back reference returns the object
    // read earlier (owned elsewhere). NULL tag returns nullptr. When expected
    // is given, an object of another class throws BadClass. On an error the
    // object being read is deleted before the exception leaves.
    CObject* ReadObject(const CRuntimeClass* expected = nullptr);

    // Class tags alone.
    void WriteClass(const CRuntimeClass* cls);
    const CRuntimeClass* ReadClass(const CRuntimeClass* expected = nullptr, UINT* schema = nullptr);

    // The schema stored with the object being read (versionable classes);
    // (UINT)-1 once taken or when none is pending.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT schema) { schema_ = schema; }

private:
    void Need(size_t size) const;
    void RequireLoading() const;
    void RequireStoring() const;
    void WriteTagIndex(DWORD index, bool isClass);
    DWORD NewIndex();
    // Reads the class that follows a tag already read; kept in the load map.
    const CRuntimeClass* ReadClassAfterTag(WORD tag, DWORD bigTag, UINT* schema);

    Mode mode_;
    std::vector<BYTE> bytes_;
    size_t pos_ = 0;
    std::string filePath_;
    UINT schema_ = static_cast<UINT>(-1);

    // Storing: what has been written and its index.
    std::unordered_map<const void*, DWORD> storeMap_;
    // Loading: index -> class or object, index 0 unused.
    struct LoadEntry {
        const CRuntimeClass* cls = nullptr;
        CObject* object = nullptr;
        UINT schema = 0;  // the schema stored with a class entry
    };
    std::vector<LoadEntry> loadMap_;
    DWORD nextIndex_ = 1;
};

// Whole-file helpers for archives.
// Reads a file into memory; throws ArchiveError(Io) with the path when it cannot.
std::vector<BYTE> ReadWholeFile(const std::string& path);
// Writes bytes to a temporary file in the same folder and renames it over path,
// so a failed write never damages an existing file. Throws ArchiveError(Io).
void WriteFileAtomically(const std::string& path, const std::vector<BYTE>& bytes);

#pragma once
// Reading of INI ("profile") files with the semantics the EDS readers rely on:
// section and key names compare case-insensitively, values keep their case;
// a value is the text after the first '=', blanks trimmed and one enclosing
// pair of matching quotes removed; a repeated key yields its first value; key
// and section lists come in file order, duplicates included; lines starting
// with ';' (after leading blanks) are comments; CR LF and LF both end lines.
// A section line starts with '[' and its name ends at the next ']'; a line
// without '=' is a key that is listed but has no value; lines before the
// first section are ignored. Any bytes are accepted. Places in the text are
// kept in 32 bits: a file of 4 GiB or more is not read (an empty profile).
//
// A file is parsed once and indexed; parsed files are cached per path and
// modification time so repeated reads of one EDS cost a hash lookup each.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "WinTypes.h"

// A fixed set of key names that a reader takes from one section, each known
// by its position: ProfileFile::FirstLinesIn finds all of them in a single
// walk over the section's lines. Names are trimmed and compare as the profile
// compares them (without regard to ASCII case).
class ProfileKeySet {
public:
    static constexpr size_t kMaxNames = 16;
    ProfileKeySet(std::initializer_list<std::string_view> names);
    size_t Size() const { return count_; }

    static constexpr size_t kMaxLength = 31;
    // The slot of a name among the candidates: its length and the low five
    // bits of its upper-cased first character.
    static size_t Slot(size_t length, char upperFirst)
    {
        return length * 32 + (static_cast<unsigned char>(upperFirst) & 31u);
    }

private:
    friend class ProfileFile;
    std::array<std::string_view, kMaxNames> names_{};
    size_t count_ = 0;
    // For each slot, the positions of the names that fall in it as bits: most
    // lines of a section are settled by their length and first letter alone.
    std::array<std::uint16_t, (kMaxLength + 1) * 32> candidates_{};
};

// The first line of one key name in a section, as Find sees it: found is
// false when no line has the name; hasValue is false when that line had no
// '='.
struct ProfileKeyLine {
    std::string_view value;
    bool found = false;
    bool hasValue = false;
};

// A key name of a section with its position in a ProfileKeySet.
struct ProfileKeyName {
    std::string_view name;
    size_t position = 0;
};

// A header or key line of a file as the parse took it: its place in the
// text with blanks trimmed, its number counted from 1 over every line of the
// file, and (a key line) where its name ends; a line without '=' is all name.
struct ProfileLine {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t number = 0;
    std::uint32_t nameLength = 0;
    bool HasEquals() const { return nameLength < length; }
};

class ProfileFile {
public:
    // Parses the file at path; a missing or unreadable file gives an empty
    // profile whose Exists() is false. Served from the cache when the file has
    // not changed since it was parsed.
    static std::shared_ptr<const ProfileFile> Open(const std::string& path);

    // Parses text held in memory (tests, generated content).
    static std::shared_ptr<const ProfileFile> FromText(std::string text);

    // Drops every cached file (tests that rewrite files within one second).
    static void ClearCache();

    bool Exists() const { return exists_; }

    // The file's bytes as they were parsed.
    std::string_view Text() const;

    // The first value of key in section, or nothing when either is absent or
    // the key's first line has no '='.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;

    // For many lookups in one section: its number (kNoSection when absent)
    // and Find by that number.
    static constexpr size_t kNoSection = static_cast<size_t>(-1);
    size_t SectionId(std::string_view section) const;
    // SectionId, trying the section numbered hint first (any number will do):
    // a reader that goes through the sections in file order names the next
    // one mostly.
    size_t SectionId(std::string_view section, size_t hint) const;
    std::optional<std::string_view> FindIn(size_t sectionId, std::string_view key) const;
    // FindIn for every name of names at once, in one walk over the section's
    // lines: out[i] is the first line of names' i-th name (out holds
    // names.Size() lines). With allNames, the walk also gives every key name
    // of the section in file order, as KeyViews does, each with its position
    // in names (names.Size() for a name not in the set).
    void FirstLinesIn(size_t sectionId, const ProfileKeySet& names, ProfileKeyLine* out,
                      std::vector<ProfileKeyName>* allNames) const;

    // Whether the text holds a zero character anywhere: readers that cut
    // values at one need not look when there is none.
    bool HasZero() const { return hasZero_; }

    // Key names of the section in file order, duplicates included (empty when
    // the section is absent). When a section name occurs twice, the keys of
    // the first occurrence come first, then those of the later ones.
    std::vector<std::string> Keys(std::string_view section) const;
    // The same names as views into the file's text, valid while the file is.
    std::vector<std::string_view> KeyViews(std::string_view section) const;
    void KeyViews(std::string_view section, std::vector<std::string_view>& out) const;
    // Section names in file order, duplicates included.
    std::vector<std::string> Sections() const;
    std::vector<std::string_view> SectionViews() const;
    // Every header and key line in file order, those before the first
    // header included; comments and empty lines are left out.
    const std::vector<ProfileLine>& Lines() const;

    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    struct Impl;

private:
    ProfileFile();
    // Open without regard to scopes: status check, cache, parse.
    static std::shared_ptr<const ProfileFile> OpenChecked(const std::string& path);
    bool exists_ = false;
    bool hasZero_ = false;
    std::unique_ptr<Impl> impl_;
};

// One pass over one file: while a scope lives, the first Open of its path on
// this thread checks and parses the file as usual (status check, cache), and
// every later Open of that path on this thread returns that same parse
// without looking at the file again. A reader that takes thousands of keys
// from a file it has just checked thus sees one consistent text at the cost
// of one check; the next scope checks the file afresh. Scopes nest; they must
// end in the reverse order of their start (plain block scope).
class ProfileFileScope {
public:
    explicit ProfileFileScope(std::string path);
    ~ProfileFileScope();
    ProfileFileScope(const ProfileFileScope&) = delete;
    ProfileFileScope& operator=(const ProfileFileScope&) = delete;

private:
    friend class ProfileFile;
    std::string path_;
    std::shared_ptr<const ProfileFile> file_;
    ProfileFileScope* outer_ = nullptr;
};

// The profile functions in the form the readers call them.

// Text of key, or def when the file, section or key is absent (or the key's
// line has no '='); the result ends at a zero character, is cut to
// bufferSize - 1 characters (empty for a buffer size of 0), and a default
// loses its trailing blanks as the platform strips them.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, size_t bufferSize,
                                    const std::string& path);

// def when the key is absent or its value empty; otherwise the decimal value of
// the text (optional sign, digits up to the first other character, 0 without
// digits).
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def,
                         const std::string& path);

// Key names of the section, each followed by a zero character and the whole
// list by a second zero, cut to bufferSize characters as the platform cuts it.
// Returned as the list of names that fit.
std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, size_t bufferSize,
                                                   const std::string& path);

// GetPrivateProfileKeyNames with a buffer that holds every name, as views
// into the text of file (valid while file is).
// out is replaced.
void GetPrivateProfileKeyNameViews(const ProfileFile& file, std::string_view section,
                                   std::vector<std::string_view>& out);

// Section names of the file in file order, cut to bufferSize characters the
// same way as the key names.
std::vector<std::string> GetPrivateProfileSectionNames(size_t bufferSize, const std::string& path);

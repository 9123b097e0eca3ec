#pragma once
// Reading keys of an EDS file (INI syntax) the way every EDS section reader
// does it: a section name in the program's "0x"-prefixed form, a policy for
// missing or unwanted keys whose violations are logged (and may reject the
// file with CCanException 502), and a list of the section's keys from which
// every key read is struck, so the caller can report the ones left over.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ProfileFile.h"
#include "WinTypes.h"

// Upper-cased key name -> the same name. Filled by ReadSectionKeys, reduced by
// the readers; owned by the caller.
using EdsKeyList = std::map<std::string, std::string>;

// What a reader does about a key.
enum EdsEntryPolicy : int {
    ENTRY_FORBIDDEN = -1,  // present: message 6189, error 502
    ENTRY_NONE = 0,        // no check
    ENTRY_REQUIRED = 1,    // absent: message 6188, error 502
    ENTRY_OPTIONAL = 2,    // absent: message 6188, reading goes on
};

// The integer value of key. A section text containing "0x" loses its first
// two characters (0x1018 reads [1018]). A value that starts with "0" and has
// at most 11 characters is read as a number text ("0x" hexadecimal, else
// octal); any other value as a decimal integer. def when the key is absent,
// its value empty, or its value is the absent marker "___".
int ReadIniInt(const std::string& section, const std::string& key, int def, const std::string& file,
               EdsKeyList* keys, int policy);

// The text of key, at most maxChars characters (values are read through a
// 256-character buffer, so at most 255), or def when the key is absent.
std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def,
                          int maxChars, const std::string& file, EdsKeyList* keys, int policy);

// The keys of one section for a reader that takes many of them in a row: the
// file and the section are looked up once. Int and String give what
// ReadIniInt and ReadIniString give without a key list and without a policy.
// Keys are plain ASCII names; they match in any case, as everywhere.
class EdsSectionReader {
public:
    EdsSectionReader(const std::string& section, const std::string& file);
    ~EdsSectionReader();
    int Int(std::string_view key, int def) const;
    std::string String(std::string_view key, const std::string& def, int maxChars) const;

private:
    std::shared_ptr<const ProfileFile> profile_;
    size_t section_;
};

// The keys of one section that a reader takes in a fixed set, all found in a
// single walk over the section's lines when it is made. Int, String and Text
// give what EdsSectionReader gives for the key at that position of the set.
class EdsSectionValues {
public:
    // With checkRepeated, first does what CheckSectionKeys does for section
    // as named (6187 and 502 for a repeated key).
    EdsSectionValues(const std::string& section, const std::string& file, const ProfileKeySet& keys,
                     bool checkRepeated);
    ~EdsSectionValues();
    int Int(size_t key, int def) const;
    std::string String(size_t key, const std::string& def, int maxChars) const;
    // The text String would give, as a view into the file's text (or def).
    std::string_view Text(size_t key, std::string_view def, int maxChars) const;

private:
    std::shared_ptr<const ProfileFile> profile_;
    bool hasZero_;
    std::array<ProfileKeyLine, ProfileKeySet::kMaxNames> lines_;
};

// Logs and raises by the policy: forbidden and found -> 6189 and 502;
// required and missing -> 6188 and 502; optional and missing -> 6188 only.
// Messages carry file, no line, #1 = key, #2 = section.
void CheckIniEntry(int policy, BOOL found, const std::string& section, const std::string& key,
                   const std::string& file);

// Fills keys with the normalised key names of section (the name is used as
// passed: no "0x" is removed here). A key that occurs twice, in any case,
// logs message 6187 and raises 502. Does nothing when keys is null.
void ReadSectionKeys(const std::string& section, EdsKeyList* keys, const std::string& file);

// The normalised key names of section (as ReadSectionKeys reads them, with
// its check for a repeated key) in the order of an EdsKeyList, for a reader
// that only walks them.
std::vector<std::string> ReadSortedSectionKeys(const std::string& section, const std::string& file);

// The duplicate check of ReadSectionKeys alone, for readers that report no
// leftover keys and so need no list.
void CheckSectionKeys(const std::string& section, const std::string& file);

// The normalised text starts with "0" and has at most 11 characters.
BOOL IsOctalText(const std::string& text);

#include "EdsIni.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "CanException.h"
#include "CanTypes.h"
#include "LogView.h"
#include "ProfileFile.h"
#include "WinCrt.h"

namespace {

// Value texts are read through a buffer of this size, so one read keeps at
// most 255 characters.
constexpr int kValueBufferSize = 256;
// Key names are read whole: a fixed name buffer would cut a long object list
// in the middle of a name, and the cut name would then pass for a duplicate
// or silently drop objects.
constexpr size_t kKeyNamesBufferSize = static_cast<size_t>(-1);
// Default of the underlying read: a value equal to it counts as absent.
const char* const kAbsent = "___";

// The section as the profile reader sees it: the program writes indexes as
// "0x1018", the file names the section [1018].
std::string_view SectionForRead(const std::string& section)
{
    if (section.find("0x") != std::string::npos) return std::string_view(section).substr(std::min<size_t>(2, section.size()));
    return section;
}

// A key's value as the readers see it. full: the value up to a zero
// character; text: the same cut to 255 characters, as the value buffer holds
// it. found is false for an absent key and for the absent marker itself. The
// views point into profile, which the value holds.
struct RawValue {
    std::shared_ptr<const ProfileFile> profile;
    bool found = false;
    std::string_view full;
    std::string_view text;
};

RawValue ReadRaw(std::string_view section, const std::string& key, const std::string& file)
{
    RawValue raw;
    raw.profile = ProfileFile::Open(file);
    const auto value = raw.profile->Find(section, key);
    if (!value) return raw;
    raw.full = value->substr(0, value->find('\0'));
    raw.text = raw.full.substr(0, kValueBufferSize - 1);
    raw.found = raw.text != kAbsent;
    return raw;
}

void StrikeKey(EdsKeyList* keys, const std::string& key)
{
    if (keys != nullptr) keys->erase(key);
}

}  // namespace

BOOL IsOctalText(const std::string& text)
{
    std::string normalised = text;
    NormalizeString(normalised);
    return !normalised.empty() && normalised[0] == '0' && normalised.size() <= 11;
}

void CheckIniEntry(int policy, BOOL found, const std::string& section, const std::string& key,
                   const std::string& file)
{
    if (policy == ENTRY_FORBIDDEN && found) {
        GetLogView().AddMessage(6189, file, 0, key, section);
        ThrowCanException(CCanException::EdsRejected);
    }
    if (policy == ENTRY_REQUIRED && !found) {
        GetLogView().AddMessage(6188, file, 0, key, section);
        ThrowCanException(CCanException::EdsRejected);
    }
    if (policy == ENTRY_OPTIONAL && !found) GetLogView().AddMessage(6188, file, 0, key, section);
}

int ReadIniInt(const std::string& section, const std::string& key, int def, const std::string& file,
               EdsKeyList* keys, int policy)
{
    const std::string_view sect = SectionForRead(section);
    std::string normKey = key;
    NormalizeString(normKey);

    const RawValue raw = ReadRaw(sect, normKey, file);
    StrikeKey(keys, normKey);
    if (policy != ENTRY_NONE) CheckIniEntry(policy, raw.found ? TRUE : FALSE, std::string(sect), normKey, file);

    // The absent marker written as a value counts as a missing key.
    if (!raw.found) return def;
    const std::string text(raw.text);
    if (IsOctalText(text)) return static_cast<int>(ParseNumber(text));
    // The platform's integer read of the same key: the whole value, the
    // default when it is empty.
    if (raw.full.empty()) return def;
    return wincrt::AtoI(raw.full);
}

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def,
                          int maxChars, const std::string& file, EdsKeyList* keys, int policy)
{
    std::string normKey = key;
    NormalizeString(normKey);
    const std::string_view sect = SectionForRead(section);

    const RawValue raw = ReadRaw(sect, normKey, file);
    StrikeKey(keys, normKey);
    if (policy != ENTRY_NONE) CheckIniEntry(policy, raw.found ? TRUE : FALSE, std::string(sect), normKey, file);

    if (!raw.found) return def;
    const size_t limit = static_cast<size_t>(std::clamp(maxChars, 0, kValueBufferSize - 1));
    return std::string(raw.text.substr(0, limit));
}

namespace {

// The key names of section in file order, each normalised.
std::vector<std::string> NormalisedKeyNames(const std::string& section, const std::string& file)
{
    std::vector<std::string> names = GetPrivateProfileKeyNames(section, kKeyNamesBufferSize, file);
    for (std::string& name : names) NormalizeString(name);
    return names;
}

// The first name equal to an earlier one, or null.
const std::string* FirstRepeated(const std::vector<std::string>& names)
{
    // Object sections have a handful of keys: comparing them pairwise costs
    // less than building a set.
    constexpr size_t kCompared = 32;
    if (names.size() <= kCompared) {
        for (size_t j = 1; j < names.size(); ++j) {
            for (size_t i = 0; i < j; ++i) {
                if (names[i] == names[j]) return &names[j];
            }
        }
        return nullptr;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(names.size());
    for (const std::string& name : names) {
        if (!seen.insert(name).second) return &name;
    }
    return nullptr;
}

void RejectRepeatedKey(const std::vector<std::string>& names, const std::string& section, const std::string& file)
{
    if (const std::string* repeated = FirstRepeated(names)) {
        GetLogView().AddMessage(6187, file, 0, *repeated, section);
        ThrowCanException(CCanException::EdsRejected);
    }
}

}  // namespace

void ReadSectionKeys(const std::string& section, EdsKeyList* keys, const std::string& file)
{
    if (keys == nullptr) return;
    const std::vector<std::string> names = NormalisedKeyNames(section, file);
    keys->clear();
    RejectRepeatedKey(names, section, file);
    for (const std::string& name : names) keys->emplace(name, name);
}

void CheckSectionKeys(const std::string& section, const std::string& file)
{
    RejectRepeatedKey(NormalisedKeyNames(section, file), section, file);
}

#include "EdsIni.h"

#include <algorithm>
#include <optional>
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
// it. found is false for an absent key and for the absent marker itself.
struct RawValue {
    bool found = false;
    std::string_view full;
    std::string_view text;
};

RawValue MakeRaw(std::optional<std::string_view> value)
{
    RawValue raw;
    if (!value) return raw;
    raw.full = value->substr(0, value->find('\0'));
    raw.text = raw.full.substr(0, kValueBufferSize - 1);
    raw.found = raw.text != kAbsent;
    return raw;
}

// IsOctalText without a copy: upper-casing changes neither the first "0" nor
// the length.
bool IsOctalView(std::string_view text)
{
    while (!text.empty() && IsWhiteChar(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteChar(text.back())) text.remove_suffix(1);
    return !text.empty() && text[0] == '0' && text.size() <= 11;
}

int IntFromRaw(const RawValue& raw, int def)
{
    // The absent marker written as a value counts as a missing key.
    if (!raw.found) return def;
    if (IsOctalView(raw.text)) return static_cast<int>(ParseNumber(raw.text));
    // The platform's integer read of the same key: the whole value, the
    // default when it is empty.
    if (raw.full.empty()) return def;
    return wincrt::AtoI(raw.full);
}

std::string StringFromRaw(const RawValue& raw, const std::string& def, int maxChars)
{
    if (!raw.found) return def;
    const size_t limit = static_cast<size_t>(std::clamp(maxChars, 0, kValueBufferSize - 1));
    return std::string(raw.text.substr(0, limit));
}

void StrikeKey(EdsKeyList* keys, const std::string& key)
{
    if (keys != nullptr) keys->erase(key);
}

}  // namespace

BOOL IsOctalText(const std::string& text) { return IsOctalView(text) ? TRUE : FALSE; }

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

    const auto profile = ProfileFile::Open(file);
    const RawValue raw = MakeRaw(profile->Find(sect, normKey));
    StrikeKey(keys, normKey);
    if (policy != ENTRY_NONE) CheckIniEntry(policy, raw.found ? TRUE : FALSE, std::string(sect), normKey, file);
    return IntFromRaw(raw, def);
}

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def,
                          int maxChars, const std::string& file, EdsKeyList* keys, int policy)
{
    std::string normKey = key;
    NormalizeString(normKey);
    const std::string_view sect = SectionForRead(section);

    const auto profile = ProfileFile::Open(file);
    const RawValue raw = MakeRaw(profile->Find(sect, normKey));
    StrikeKey(keys, normKey);
    if (policy != ENTRY_NONE) CheckIniEntry(policy, raw.found ? TRUE : FALSE, std::string(sect), normKey, file);
    return StringFromRaw(raw, def, maxChars);
}

EdsSectionReader::EdsSectionReader(const std::string& section, const std::string& file)
    : profile_(ProfileFile::Open(file)), section_(profile_->SectionId(SectionForRead(section)))
{
}

EdsSectionReader::~EdsSectionReader() = default;

int EdsSectionReader::Int(std::string_view key, int def) const
{
    return IntFromRaw(MakeRaw(profile_->FindIn(section_, key)), def);
}

std::string EdsSectionReader::String(std::string_view key, const std::string& def, int maxChars) const
{
    return StringFromRaw(MakeRaw(profile_->FindIn(section_, key)), def, maxChars);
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
    // Object sections have a handful of keys: comparing them pairwise in
    // place costs less than building a list.
    constexpr size_t kCompared = 32;
    const auto profile = ProfileFile::Open(file);
    thread_local std::vector<std::string_view> names;
    GetPrivateProfileKeyNameViews(*profile, section, names);
    if (names.size() > kCompared) {
        RejectRepeatedKey(NormalisedKeyNames(section, file), section, file);
        return;
    }
    // Trimmed once; names of other lengths can never be equal.
    for (std::string_view& name : names) {
        while (!name.empty() && IsWhiteChar(name.front())) name.remove_prefix(1);
        while (!name.empty() && IsWhiteChar(name.back())) name.remove_suffix(1);
    }
    for (size_t j = 1; j < names.size(); ++j) {
        for (size_t i = 0; i < j; ++i) {
            if (names[i].size() != names[j].size() || !NormalizedEqual(names[i], names[j])) continue;
            std::string repeated(names[j]);
            GetLogView().AddMessage(6187, file, 0, NormalizeString(repeated), section);
            ThrowCanException(CCanException::EdsRejected);
        }
    }
}

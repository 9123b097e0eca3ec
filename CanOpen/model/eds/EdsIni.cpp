#include "EdsIni.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <memory>
#include <string_view>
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
    // Searched byte by byte: names are short and hold many zeros, each of
    // which would restart a library search.
    for (size_t i = 0; i + 1 < section.size(); ++i) {
        if (section[i] == '0' && section[i + 1] == 'x') return std::string_view(section).substr(2);
    }
    return section;
}

// The number of section in profile. Readers take several keys of a section
// one after the other: the section found last is tried first.
size_t SectionOfKeys(const ProfileFile& profile, std::string_view section)
{
    thread_local size_t lastSection = 0;
    const size_t id = profile.SectionId(section, lastSection);
    if (id != ProfileFile::kNoSection) lastSection = id;
    return id;
}

// A key's value as the readers see it. full: the value up to a zero
// character; text: the same cut to 255 characters, as the value buffer holds
// it. found is false for an absent key and for the absent marker itself.
struct RawValue {
    bool found = false;
    std::string_view full;
    std::string_view text;
};

// mayHoldZero: the file holds a zero character somewhere, so the value is
// searched for one.
[[gnu::always_inline]] inline RawValue MakeRaw(std::optional<std::string_view> value, bool mayHoldZero = true)
{
    RawValue raw;
    if (!value) return raw;
    raw.full = mayHoldZero ? value->substr(0, value->find('\0')) : *value;
    raw.text = raw.full.substr(0, kValueBufferSize - 1);
    raw.found = raw.text != kAbsent;
    return raw;
}

// IsOctalText without a copy: upper-casing changes neither the first "0" nor
// the length.
[[gnu::always_inline]] inline bool IsOctalView(std::string_view text)
{
    while (!text.empty() && IsWhiteChar(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteChar(text.back())) text.remove_suffix(1);
    return !text.empty() && text[0] == '0' && text.size() <= 11;
}

[[gnu::always_inline]] inline int IntFromRaw(const RawValue& raw, int def)
{
    // The absent marker written as a value counts as a missing key.
    if (!raw.found) return def;
    // Most values are a number text with plain edges: read here without the
    // trimming of the general reading, to the same result.
    const std::string_view text = raw.text;
    if (!text.empty() && text.front() == '0' && text.size() <= 11 && !IsWhiteChar(text.back())) {
        if (text.size() >= 2 && (text[1] == 'x' || text[1] == 'X')) {
            return static_cast<int>(ParseDigits(text.substr(2), 16));
        }
        return static_cast<int>(ParseDigits(text.substr(1), 8));
    }
    if (IsOctalView(raw.text)) return static_cast<int>(ParseNumber(raw.text));
    // The platform's integer read of the same key: the whole value, the
    // default when it is empty.
    if (raw.full.empty()) return def;
    return wincrt::AtoI(raw.full);
}

[[gnu::always_inline]] inline std::string_view TextFromRaw(const RawValue& raw, std::string_view def, int maxChars)
{
    if (!raw.found) return def;
    const size_t limit = static_cast<size_t>(std::clamp(maxChars, 0, kValueBufferSize - 1));
    return raw.text.substr(0, limit);
}

std::string StringFromRaw(const RawValue& raw, const std::string& def, int maxChars)
{
    if (!raw.found) return def;
    return std::string(TextFromRaw(raw, def, maxChars));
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
    const RawValue raw = MakeRaw(profile->FindIn(SectionOfKeys(*profile, sect), normKey));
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
    const RawValue raw = MakeRaw(profile->FindIn(SectionOfKeys(*profile, sect), normKey));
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

// The positions of names in the order of the names, equal names in file
// order.
std::vector<std::uint32_t> SortedPositions(const std::vector<std::string>& names)
{
    std::vector<std::uint32_t> order(names.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    return order;
}

// The first name, in file order, equal to an earlier one, or null. order:
// SortedPositions(names) when the caller has it.
const std::string* FirstRepeated(const std::vector<std::string>& names, const std::vector<std::uint32_t>* order = nullptr)
{
    // A handful of names (most sections) is compared pairwise in place.
    if (order == nullptr && names.size() <= 32) {
        for (size_t j = 1; j < names.size(); ++j) {
            for (size_t i = 0; i < j; ++i) {
                if (names[i] == names[j]) return &names[j];
            }
        }
        return nullptr;
    }
    // Sorted, equal names stand together, earliest first: every one after
    // the first of its run repeats an earlier name, and the first repeated
    // is the earliest of those.
    std::vector<std::uint32_t> sorted;
    if (order == nullptr) {
        sorted = SortedPositions(names);
        order = &sorted;
    }
    size_t first = names.size();
    for (size_t k = 1; k < order->size(); ++k) {
        if (names[(*order)[k]] == names[(*order)[k - 1]]) first = std::min<size_t>(first, (*order)[k]);
    }
    return first < names.size() ? &names[first] : nullptr;
}

void RejectRepeatedKey(const std::vector<std::string>& names, const std::string& section, const std::string& file,
                       const std::vector<std::uint32_t>* order = nullptr)
{
    if (const std::string* repeated = FirstRepeated(names, order)) {
        GetLogView().AddMessage(6187, file, 0, *repeated, section);
        ThrowCanException(CCanException::EdsRejected);
    }
}

}  // namespace

void ReadSectionKeys(const std::string& section, EdsKeyList* keys, const std::string& file)
{
    if (keys == nullptr) return;
    std::vector<std::string> names = NormalisedKeyNames(section, file);
    keys->clear();
    RejectRepeatedKey(names, section, file);
    // Each name is both key and value: the value takes the text over.
    for (std::string& name : names) keys->emplace(name, std::move(name));
}

std::vector<std::string> ReadSortedSectionKeys(const std::string& section, const std::string& file)
{
    std::vector<std::string> names = NormalisedKeyNames(section, file);
    const std::vector<std::uint32_t> order = SortedPositions(names);
    RejectRepeatedKey(names, section, file, &order);
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const std::uint32_t i : order) sorted.push_back(std::move(names[i]));
    return sorted;
}

namespace {

// Object sections have a handful of keys: comparing them pairwise in place
// costs less than building a list.
constexpr size_t kCompared = 32;

[[noreturn]] void RejectRepeated(std::string_view name, const std::string& section, const std::string& file)
{
    std::string repeated(name);
    GetLogView().AddMessage(6187, file, 0, NormalizeString(repeated), section);
    ThrowCanException(CCanException::EdsRejected);
}

// The repeated-key check over names, at most kCompared of them (trimmed here).
void RejectRepeatedAmong(std::vector<std::string_view>& names, const std::string& section, const std::string& file)
{
    // Trimmed once; names of other lengths can never be equal.
    for (std::string_view& name : names) {
        while (!name.empty() && IsWhiteChar(name.front())) name.remove_prefix(1);
        while (!name.empty() && IsWhiteChar(name.back())) name.remove_suffix(1);
    }
    // Two names whose first characters are different ASCII letters or signs
    // (in any case) differ: most pairs of one length are settled so.
    auto differAtFront = [](std::string_view a, std::string_view b) {
        const auto x = static_cast<unsigned char>(a.front());
        const auto y = static_cast<unsigned char>(b.front());
        if (x >= 0x80 || y >= 0x80 || x == y) return false;
        auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
        return upper(x) != upper(y);
    };
    // Lengths met so far, as bits: a name whose length none before it had
    // needs no comparison at all.
    std::uint64_t lengths = 0;
    for (size_t j = 0; j < names.size(); ++j) {
        const size_t size = names[j].size();
        if (size < 64) {
            const std::uint64_t bit = std::uint64_t{1} << size;
            const bool seen = (lengths & bit) != 0;
            lengths |= bit;
            if (!seen) continue;
        }
        for (size_t i = 0; i < j; ++i) {
            if (names[i].size() != names[j].size()) continue;
            if (!names[i].empty() && differAtFront(names[i], names[j])) continue;
            if (!NormalizedEqual(names[i], names[j])) continue;
            RejectRepeated(names[j], section, file);
        }
    }
}

// A name of nothing but ASCII characters other than the zero.
bool IsPlainAscii(std::string_view name)
{
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0 || u >= 0x80) return false;
    }
    return !name.empty();
}

// The repeated-key check from a walk over the section that placed each name
// in the reader's key set. A name of the set is plain ASCII and equal to no
// other name of the set, so two of them are equal exactly when their
// positions are; a plain ASCII name outside the set can only equal another
// such name. False, with nothing logged, when a name is empty or holds a
// zero or a byte beyond ASCII: the full check, which reads such names as the
// key list gives them, decides then.
bool RejectRepeatedInSet(const std::vector<ProfileKeyName>& names, size_t setSize, const std::string& section,
                         const std::string& file)
{
    std::uint32_t seen = 0;
    thread_local std::vector<std::string_view> others;
    others.clear();
    for (const ProfileKeyName& n : names) {
        if (n.position < setSize) {
            const std::uint32_t bit = std::uint32_t{1} << n.position;
            if ((seen & bit) != 0) RejectRepeated(n.name, section, file);
            seen |= bit;
            continue;
        }
        if (!IsPlainAscii(n.name)) return false;
        for (const std::string_view other : others) {
            if (other.size() == n.name.size() && NormalizedEqual(other, n.name)) {
                RejectRepeated(n.name, section, file);
            }
        }
        others.push_back(n.name);
    }
    return true;
}

}  // namespace

void CheckSectionKeys(const std::string& section, const std::string& file)
{
    const auto profile = ProfileFile::Open(file);
    thread_local std::vector<std::string_view> names;
    GetPrivateProfileKeyNameViews(*profile, section, names);
    if (names.size() > kCompared) {
        RejectRepeatedKey(NormalisedKeyNames(section, file), section, file);
        return;
    }
    RejectRepeatedAmong(names, section, file);
}

EdsSectionValues::EdsSectionValues(const std::string& section, const std::string& file, const ProfileKeySet& keys,
                                   bool checkRepeated)
    : profile_(ProfileFile::Open(file)), hasZero_(profile_->HasZero())
{
    const std::string_view sect = SectionForRead(section);
    // Object sections are read mostly in file order: the one after the last
    // one read is tried first.
    thread_local size_t nextSection = 0;
    const size_t id = profile_->SectionId(sect, nextSection);
    if (id != ProfileFile::kNoSection) nextSection = id + 1;
    if (checkRepeated && sect.size() != section.size()) {
        // The check takes the section as named and the values without its
        // "0x": two different sections, so the check reads its own (mostly
        // absent, and then without keys).
        if (profile_->SectionId(section) != ProfileFile::kNoSection) CheckSectionKeys(section, file);
        checkRepeated = false;
    }
    thread_local std::vector<ProfileKeyName> names;
    profile_->FirstLinesIn(id, keys, lines_.data(), checkRepeated ? &names : nullptr);
    if (checkRepeated && !RejectRepeatedInSet(names, keys.Size(), section, file)) CheckSectionKeys(section, file);
}

EdsSectionValues::~EdsSectionValues() = default;

int EdsSectionValues::Int(size_t key, int def) const
{
    const ProfileKeyLine& line = lines_[key];
    return line.hasValue ? IntFromRaw(MakeRaw(line.value, hasZero_), def) : def;
}

std::string EdsSectionValues::String(size_t key, const std::string& def, int maxChars) const
{
    const ProfileKeyLine& line = lines_[key];
    return line.hasValue ? StringFromRaw(MakeRaw(line.value, hasZero_), def, maxChars) : def;
}

std::string_view EdsSectionValues::Text(size_t key, std::string_view def, int maxChars) const
{
    const ProfileKeyLine& line = lines_[key];
    return line.hasValue ? TextFromRaw(MakeRaw(line.value, hasZero_), def, maxChars) : def;
}

#include "ProfileFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "WinCrt.h"

namespace {

bool IsBlank(char c)
{
    // Tab, line feed, vertical tab, form feed and carriage return are 9 to 13;
    // most bytes looked at lie above the blank and are settled by one test.
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' && (u == ' ' || (u >= '\t' && u <= '\r'));
}

// Inlined: the parse and every lookup trim, and the call cost more than the
// few bytes looked at.
[[gnu::always_inline]] inline std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Spreads every bit of h over the low bits that pick a table slot.
std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

template <class Word>
[[gnu::always_inline]] inline Word Load(const char* p)
{
    Word v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Names compare without regard to ASCII case, so their hash must not see
// it: clearing bit 5 of every byte makes the two cases of a letter alike (a
// few other bytes become alike too, which the comparison then settles).
// Taken eight bytes at a time.
std::uint64_t NameHash(std::string_view s)
{
    constexpr std::uint64_t kFold = 0xDFDFDFDFDFDFDFDFull;
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = s.size();
    const char* p = s.data();
    size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) h = (h ^ (Load<std::uint64_t>(p) & kFold)) * kOdd;
    if (n > 0) {
        std::uint64_t tail = 0;
        for (size_t i = 0; i < n; ++i) tail |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        h = (h ^ (tail & kFold)) * kOdd;
    }
    return Mix(h);
}

[[gnu::always_inline]] inline bool NameEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

// Whether a and b (of one size) hold the same bytes, a word at a time. Files
// mostly write a key name in the case everyone writes it, so this settles
// most matches before the letter-by-letter comparison.
[[gnu::always_inline]] inline bool SameBytes(std::string_view a, std::string_view b)
{
    const size_t n = a.size();
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8) {
            if (Load<std::uint64_t>(x + i) != Load<std::uint64_t>(y + i)) return false;
        }
        return Load<std::uint64_t>(x + n - 8) == Load<std::uint64_t>(y + n - 8);
    }
    if (n >= 4) {
        return Load<std::uint32_t>(x) == Load<std::uint32_t>(y) &&
               Load<std::uint32_t>(x + n - 4) == Load<std::uint32_t>(y + n - 4);
    }
    for (size_t i = 0; i < n; ++i) {
        if (x[i] != y[i]) return false;
    }
    return true;
}

// An open-addressing table of indexes (stored plus one; zero marks a free
// slot), kept at most half full. The caller hashes and compares: the table
// only finds the slot.
class IndexTable {
public:
    void Reserve(size_t count)
    {
        size_t size = 16;
        while (size < 2 * count) size *= 2;
        if (size > slots_.size()) Rehash(size);
    }
    // The slot for hash where equal(index) holds, or the free slot where it
    // would go.
    template <class Equal>
    std::uint32_t& Slot(std::uint64_t hash, Equal equal)
    {
        const size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
            std::uint32_t& slot = slots_[i];
            if (slot == 0 || (hashes_[i] == hash && equal(slot - 1))) {
                hashes_[i] = hash;
                return slot;
            }
        }
    }
    template <class Equal>
    const std::uint32_t* Find(std::uint64_t hash, Equal equal) const
    {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = slots_[i];
            if (slot == 0) return nullptr;
            if (hashes_[i] == hash && equal(slot - 1)) return &slots_[i];
        }
    }
    // Call after filling a slot: grows the table when it is half full.
    void Added()
    {
        if (2 * ++used_ > slots_.size()) Rehash(slots_.size() * 2);
    }

private:
    void Rehash(size_t size)
    {
        std::vector<std::uint32_t> oldSlots(size, 0);
        std::vector<std::uint64_t> oldHashes(size, 0);
        oldSlots.swap(slots_);
        oldHashes.swap(hashes_);
        const size_t mask = size - 1;
        for (size_t j = 0; j < oldSlots.size(); ++j) {
            if (oldSlots[j] == 0) continue;
            size_t i = static_cast<size_t>(oldHashes[j]) & mask;
            while (slots_[i] != 0) i = (i + 1) & mask;
            slots_[i] = oldSlots[j];
            hashes_[i] = oldHashes[j];
        }
    }
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint64_t> hashes_;
    size_t used_ = 0;
};

// A value as the caller's character buffer would hold it: up to the first
// zero character, at most bufferSize - 1 characters.
std::string CutToBuffer(std::string_view text, size_t bufferSize)
{
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    if (bufferSize == 0) return std::string();
    return std::string(text.substr(0, bufferSize - 1));
}

// A list of names as the platform hands it over: each name followed by a zero,
// the list by a second zero; when that does not fit, the text is cut to
// bufferSize - 2 characters (the last name may be cut short) and two zeros end
// it. Read back the way a caller walks such a buffer: a zero inside a name
// splits it, and an empty name ends the list.
// The names as a walk over the whole list sees them, when nothing is cut.
template <class Out>
void SplitNameList(const std::vector<std::string_view>& names, std::vector<Out>& out)
{
    for (const std::string_view name : names) {
        size_t pos = 0;
        while (true) {
            const size_t zero = name.find('\0', pos);
            const std::string_view piece = name.substr(pos, zero == std::string_view::npos ? name.npos : zero - pos);
            if (piece.empty()) return;
            out.emplace_back(piece);
            if (zero == std::string_view::npos) break;
            pos = zero + 1;
        }
    }
}

std::vector<std::string> CutNameList(const std::vector<std::string_view>& names, size_t bufferSize)
{
    size_t joinedSize = 1;
    for (const auto& n : names) joinedSize += n.size() + 1;
    std::vector<std::string> out;
    if (joinedSize <= bufferSize) {
        out.reserve(names.size());
        SplitNameList(names, out);
        return out;
    }
    std::string joined;
    joined.reserve(joinedSize);
    for (const auto& n : names) {
        joined += n;
        joined += '\0';
    }
    joined += '\0';
    if (bufferSize < 2) return {};
    joined.resize(bufferSize - 2);
    joined.append(2, '\0');
    size_t pos = 0;
    while (pos < joined.size()) {
        const size_t zero = joined.find('\0', pos);
        if (zero == pos) break;
        out.emplace_back(joined, pos, zero - pos);
        pos = zero + 1;
    }
    return out;
}

}  // namespace

struct ProfileFile::Impl {
    // Every key line of the file, as places in text: a large file has tens
    // of thousands of them, and 32-bit places keep the list at half the size
    // of views. The keys of one section (all its occurrences) are chained in
    // file order through next.
    struct Key {
        std::uint32_t nameAt = 0;
        std::uint32_t nameLength = 0;
        std::uint32_t valueAt = kNone;  // kNone: the line had no '='
        std::uint32_t valueLength = 0;
        std::uint32_t section = 0;
        std::uint32_t next = kNone;
        bool HasValue() const { return valueAt != kNone; }
    };
    struct Section {
        std::string_view name;  // as first written
        std::uint32_t firstKey = kNone;
        std::uint32_t lastKey = kNone;
        std::uint32_t keyCount = 0;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kScannedKeys = 24;

    std::string text;
    std::vector<ProfileLine> lines;  // every header and key line, in file order
    std::vector<std::string_view> sectionOrder;
    std::vector<Section> sections;  // one per distinct name
    std::vector<Key> keys;
    IndexTable sectionIndex;  // -> sections
    IndexTable keyIndex;      // -> keys, the first key of each name in each section

    void Parse();
    std::string_view Name(const Key& key) const { return std::string_view(text.data() + key.nameAt, key.nameLength); }
    std::string_view Value(const Key& key) const
    {
        return std::string_view(text.data() + key.valueAt, key.valueLength);
    }
    const Section* FindSection(std::string_view name) const
    {
        name = Trim(name);
        const std::uint32_t* slot = sectionIndex.Find(NameHash(name), [&](std::uint32_t i) {
            const std::string_view found = sections[i].name;
            return found.size() == name.size() && (SameBytes(found, name) || NameEqual(found, name));
        });
        return slot ? &sections[*slot - 1] : nullptr;
    }
    static std::uint64_t KeyHash(std::uint32_t section, std::string_view name)
    {
        return Mix(NameHash(name) + section);
    }
};

void ProfileFile::Impl::Parse()
{
    // Every place in the text is kept in 32 bits, kNone included.
    if (text.size() >= kNone) return;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // Sections of real files hold a few keys each: room for a section per
    // 128 bytes spares most regrowing of the index.
    sectionIndex.Reserve(text.size() / 128);
    // Every key takes a line of its own, and real files average well over
    // 16 bytes a line: room for every key up front spares the copies of a
    // growing list.
    keys.reserve(text.size() / 16 + 1);
    lines.reserve(text.size() / 16 + 1);
    auto record = [&](const char* first, const char* last, std::uint32_t number, const char* nameEnd) {
        lines.push_back(ProfileLine{static_cast<std::uint32_t>(first - begin), static_cast<std::uint32_t>(last - first),
                                    number, static_cast<std::uint32_t>(nameEnd - first)});
    };
    std::uint32_t current = kNone;
    std::uint32_t number = 0;
    for (const char* p = begin; p < end;) {
        const auto* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* first = p;
        const char* last = newline != nullptr ? newline : end;
        p = last + 1;
        ++number;
        while (first < last && IsBlank(*first)) ++first;
        while (last > first && IsBlank(last[-1])) --last;
        if (first == last || *first == ';') continue;
        if (*first == '[') {
            record(first, last, number, last);
            std::string_view name(first + 1, static_cast<size_t>(last - first - 1));
            const size_t close = name.find(']');
            if (close != std::string_view::npos) name = name.substr(0, close);
            name = Trim(name);
            sectionOrder.push_back(name);
            std::uint32_t& slot = sectionIndex.Slot(
                NameHash(name), [&](std::uint32_t i) { return NameEqual(sections[i].name, name); });
            if (slot == 0) {
                sections.push_back(Section{name});
                slot = static_cast<std::uint32_t>(sections.size());
                current = slot - 1;
                sectionIndex.Added();
            } else {
                current = slot - 1;
            }
            continue;
        }
        // The line is trimmed already: the name can only end, and the value
        // only begin, with blanks.
        const auto* eq = static_cast<const char*>(std::memchr(first, '=', static_cast<size_t>(last - first)));
        const char* nameEnd = eq != nullptr ? eq : last;
        while (nameEnd > first && IsBlank(nameEnd[-1])) --nameEnd;
        record(first, last, number, nameEnd);
        if (current == kNone) continue;  // nothing before the first section counts
        const auto index = static_cast<std::uint32_t>(keys.size());
        Key& key = keys.emplace_back();
        key.section = current;
        key.nameAt = static_cast<std::uint32_t>(first - begin);
        key.nameLength = static_cast<std::uint32_t>(nameEnd - first);
        if (eq != nullptr) {
            const char* value = eq + 1;
            while (value < last && IsBlank(*value)) ++value;
            const char* valueEnd = last;
            if (valueEnd - value >= 2 && (*value == '"' || *value == '\'') && valueEnd[-1] == *value) {
                ++value;
                --valueEnd;
            }
            key.valueAt = static_cast<std::uint32_t>(value - begin);
            key.valueLength = static_cast<std::uint32_t>(valueEnd - value);
        }
        Section& section = sections[current];
        if (section.lastKey == kNone) {
            section.firstKey = index;
        } else {
            keys[section.lastKey].next = index;
        }
        section.lastKey = index;
        ++section.keyCount;
    }

    // In a large section the first key of each name is found through the
    // index; a small one is searched in place, its keys lying side by side.
    size_t indexed = 0;
    for (const Section& section : sections) {
        if (section.keyCount > kScannedKeys) indexed += section.keyCount;
    }
    if (indexed == 0) return;
    keyIndex.Reserve(indexed);
    for (const Section& section : sections) {
        if (section.keyCount <= kScannedKeys) continue;
        // The chain runs in file order: the first key of a name comes first.
        for (std::uint32_t i = section.firstKey; i != kNone; i = keys[i].next) {
            const Key& key = keys[i];
            const std::string_view name = Name(key);
            std::uint32_t& slot = keyIndex.Slot(KeyHash(key.section, name), [&](std::uint32_t j) {
                return keys[j].section == key.section && NameEqual(Name(keys[j]), name);
            });
            if (slot == 0) {
                slot = i + 1;
                keyIndex.Added();
            }
        }
    }
}

ProfileKeySet::ProfileKeySet(std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names) {
        // A name the set cannot hold would silently never be found.
        if (count_ == kMaxNames || name.size() > kMaxLength || name.empty() || Trim(name) != name) {
            throw std::invalid_argument("key name unfit for a key set: " + std::string(name));
        }
        names_[count_] = name;
        std::uint16_t& slot = candidates_[Slot(name.size(), Upper(name.front()))];
        slot = static_cast<std::uint16_t>(slot | (1u << count_));
        ++count_;
    }
}

namespace {

// The position of name in a key set (names, candidates, count as the set
// holds them), or count when it is not there.
[[gnu::always_inline]] inline size_t FindInSet(const std::array<std::string_view, ProfileKeySet::kMaxNames>& names,
                                               const std::uint16_t* candidates, size_t count, std::string_view name)
{
    if (name.empty() || name.size() > ProfileKeySet::kMaxLength) return count;
    for (unsigned bits = candidates[ProfileKeySet::Slot(name.size(), Upper(name.front()))]; bits != 0;
         bits &= bits - 1) {
        const auto at = static_cast<size_t>(__builtin_ctz(bits));
        if (SameBytes(names[at], name) || NameEqual(names[at], name)) return at;
    }
    return count;
}

}  // namespace

ProfileFile::ProfileFile() : impl_(std::make_unique<Impl>()) {}
ProfileFile::~ProfileFile() = default;

size_t ProfileFile::SectionId(std::string_view section) const
{
    const Impl::Section* s = impl_->FindSection(section);
    return s ? static_cast<size_t>(s - impl_->sections.data()) : kNoSection;
}

size_t ProfileFile::SectionId(std::string_view section, size_t hint) const
{
    // Section names are distinct, so the hinted section is the one asked
    // for exactly when its name matches.
    if (hint < impl_->sections.size()) {
        const std::string_view name = Trim(section);
        const std::string_view guess = impl_->sections[hint].name;
        if (guess.size() == name.size() && (SameBytes(guess, name) || NameEqual(guess, name))) return hint;
    }
    return SectionId(section);
}

std::optional<std::string_view> ProfileFile::Find(std::string_view section, std::string_view key) const
{
    return FindIn(SectionId(section), key);
}

std::optional<std::string_view> ProfileFile::FindIn(size_t sectionId, std::string_view key) const
{
    if (sectionId >= impl_->sections.size()) return std::nullopt;
    const Impl::Section* s = &impl_->sections[sectionId];
    // The readers ask with names that are already trimmed.
    if (!key.empty() && (IsBlank(key.front()) || IsBlank(key.back()))) key = Trim(key);
    const auto& keys = impl_->keys;
    const Impl::Key* found = nullptr;
    if (s->keyCount <= Impl::kScannedKeys) {
        for (std::uint32_t i = s->firstKey; i != Impl::kNone; i = keys[i].next) {
            // Most keys of a section differ in length from the one asked for.
            if (keys[i].nameLength != key.size()) continue;
            const std::string_view name = impl_->Name(keys[i]);
            if ((key.empty() || Upper(name[0]) == Upper(key[0])) && NameEqual(name, key)) {
                found = &keys[i];
                break;
            }
        }
    } else {
        const auto id = static_cast<std::uint32_t>(sectionId);
        const std::uint32_t* slot = impl_->keyIndex.Find(Impl::KeyHash(id, key), [&](std::uint32_t i) {
            return keys[i].section == id && NameEqual(impl_->Name(keys[i]), key);
        });
        if (slot) found = &keys[*slot - 1];
    }
    if (!found || !found->HasValue()) return std::nullopt;
    return impl_->Value(*found);
}

void ProfileFile::FirstLinesIn(size_t sectionId, const ProfileKeySet& names, ProfileKeyLine* out,
                               std::vector<ProfileKeyName>* allNames) const
{
    const size_t count = names.Size();
    std::fill(out, out + count, ProfileKeyLine{});
    if (allNames != nullptr) allNames->clear();
    if (sectionId >= impl_->sections.size()) return;
    const Impl::Section& s = impl_->sections[sectionId];
    if (allNames != nullptr) allNames->reserve(s.keyCount);
    const auto& keys = impl_->keys;
    for (std::uint32_t i = s.firstKey; i != Impl::kNone; i = keys[i].next) {
        const Impl::Key& key = keys[i];
        const std::string_view name = impl_->Name(key);
        const size_t at = FindInSet(names.names_, names.candidates_.data(), count, name);
        if (allNames != nullptr) allNames->push_back(ProfileKeyName{name, at});
        // The first line of a name counts, with or without a value.
        if (at == count || out[at].found) continue;
        out[at].found = true;
        out[at].hasValue = key.HasValue();
        if (key.HasValue()) out[at].value = impl_->Value(key);
    }
}

bool ProfileFile::HasSection(std::string_view section) const { return impl_->FindSection(section) != nullptr; }

std::vector<std::string_view> ProfileFile::KeyViews(std::string_view section) const
{
    std::vector<std::string_view> out;
    KeyViews(section, out);
    return out;
}

void ProfileFile::KeyViews(std::string_view section, std::vector<std::string_view>& out) const
{
    out.clear();
    if (const Impl::Section* s = impl_->FindSection(section)) {
        out.reserve(s->keyCount);
        for (std::uint32_t i = s->firstKey; i != Impl::kNone; i = impl_->keys[i].next) {
            out.push_back(impl_->Name(impl_->keys[i]));
        }
    }
}

std::vector<std::string> ProfileFile::Keys(std::string_view section) const
{
    const std::vector<std::string_view> views = KeyViews(section);
    return std::vector<std::string>(views.begin(), views.end());
}

std::vector<std::string_view> ProfileFile::SectionViews() const { return impl_->sectionOrder; }

const std::vector<ProfileLine>& ProfileFile::Lines() const { return impl_->lines; }

std::vector<std::string> ProfileFile::Sections() const
{
    return std::vector<std::string>(impl_->sectionOrder.begin(), impl_->sectionOrder.end());
}

std::shared_ptr<const ProfileFile> ProfileFile::FromText(std::string text)
{
    std::shared_ptr<ProfileFile> file(new ProfileFile());
    file->impl_->text = std::move(text);
    file->impl_->Parse();
    file->exists_ = true;
    const std::string_view all(file->impl_->text);
    file->hasZero_ = all.find('\0') != std::string_view::npos;
    return file;
}

namespace {

struct CacheEntry {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    std::shared_ptr<const ProfileFile> file;
    std::uint64_t lastUse = 0;
};

// An import reads one file key by key, and a project may hold a hundred devices
// of a few dozen types: a small cache keeps the working set without holding
// every file ever opened.
constexpr size_t kCachedFiles = 32;

std::mutex g_cacheMutex;
std::unordered_map<std::string, CacheEntry> g_cache;
std::uint64_t g_useCounter = 0;

bool ReadFileText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<size_t>(in.gcount()));
    }
    return !in.bad();
}

}  // namespace

namespace {
thread_local ProfileFileScope* t_innermostScope = nullptr;
}  // namespace

ProfileFileScope::ProfileFileScope(std::string path) : path_(std::move(path)), outer_(t_innermostScope)
{
    t_innermostScope = this;
}

ProfileFileScope::~ProfileFileScope() { t_innermostScope = outer_; }

std::string_view ProfileFile::Text() const { return impl_->text; }

std::shared_ptr<const ProfileFile> ProfileFile::Open(const std::string& path)
{
    ProfileFileScope* scope = t_innermostScope;
    while (scope != nullptr && scope->path_ != path) scope = scope->outer_;
    if (scope != nullptr && scope->file_) return scope->file_;
    std::shared_ptr<const ProfileFile> file = OpenChecked(path);
    if (scope != nullptr) scope->file_ = file;
    return file;
}

std::shared_ptr<const ProfileFile> ProfileFile::OpenChecked(const std::string& path)
{
    static const std::shared_ptr<const ProfileFile> missing(new ProfileFile());

    std::error_code ec;
    // Taken before reading, so a change during the read shows as a change next
    // time. The size query also refuses folders and other non-regular files.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return missing;
    const auto modified = std::filesystem::last_write_time(path, ec);
    if (ec) return missing;

    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        const auto it = g_cache.find(path);
        if (it != g_cache.end() && it->second.modified == modified && it->second.size == size) {
            it->second.lastUse = ++g_useCounter;
            return it->second.file;
        }
    }

    if (size >= Impl::kNone) return missing;
    std::string text;
    // Sized once: the text is not copied as it grows.
    text.reserve(static_cast<size_t>(size));
    if (!ReadFileText(path, text)) return missing;
    std::shared_ptr<const ProfileFile> file = FromText(std::move(text));

    std::lock_guard<std::mutex> lock(g_cacheMutex);
    CacheEntry& entry = g_cache[path];
    entry.modified = modified;
    entry.size = size;
    entry.file = file;
    entry.lastUse = ++g_useCounter;
    if (g_cache.size() > kCachedFiles) {
        auto oldest = g_cache.begin();
        for (auto it = g_cache.begin(); it != g_cache.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        g_cache.erase(oldest);
    }
    return file;
}

void ProfileFile::ClearCache()
{
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cache.clear();
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    size_t bufferSize, const std::string& path)
{
    const auto file = ProfileFile::Open(path);
    if (const auto value = file->Find(section, key)) return CutToBuffer(*value, bufferSize);
    // The platform drops trailing blanks of a default.
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.remove_suffix(1);
    return CutToBuffer(def, bufferSize);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::string& path)
{
    const auto file = ProfileFile::Open(path);
    const auto value = file->Find(section, key);
    if (!value) return def;
    std::string_view text = *value;
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    if (text.empty()) return def;
    return wincrt::AtoI(text);
}

std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, size_t bufferSize,
                                                   const std::string& path)
{
    const auto file = ProfileFile::Open(path);
    return CutNameList(file->KeyViews(section), bufferSize);
}

std::vector<std::string> GetPrivateProfileSectionNames(size_t bufferSize, const std::string& path)
{
    const auto file = ProfileFile::Open(path);
    return CutNameList(file->SectionViews(), bufferSize);
}

void GetPrivateProfileKeyNameViews(const ProfileFile& file, std::string_view section,
                                   std::vector<std::string_view>& out)
{
    file.KeyViews(section, out);
    // Names are seldom empty or hold a zero; only then does the walk differ.
    const bool plain = std::all_of(out.begin(), out.end(), [](std::string_view name) {
        return !name.empty() && name.find('\0') == std::string_view::npos;
    });
    if (plain) return;
    const std::vector<std::string_view> names = out;
    out.clear();
    SplitNameList(names, out);
}

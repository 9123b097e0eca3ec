#include "ProfileFile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "WinCrt.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Names compare without regard to ASCII case; the maps key on views into the
// file text, so a lookup allocates nothing.
struct NameHash {
    size_t operator()(std::string_view s) const
    {
        std::uint64_t h = 14695981039346656037ull;
        for (char c : s) {
            h ^= static_cast<unsigned char>(Upper(c));
            h *= 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};

struct NameEqual {
    bool operator()(std::string_view a, std::string_view b) const
    {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (Upper(a[i]) != Upper(b[i])) return false;
        }
        return true;
    }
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
// it. Read back the way a caller walks such a buffer.
std::vector<std::string> CutNameList(const std::vector<std::string>& names, size_t bufferSize)
{
    std::string joined;
    for (const auto& n : names) {
        joined += n;
        joined += '\0';
    }
    joined += '\0';
    if (joined.size() > bufferSize) {
        if (bufferSize < 2) return {};
        joined.resize(bufferSize - 2);
        joined.append(2, '\0');
    }
    std::vector<std::string> out;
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
    struct Key {
        std::string_view name;
        std::string_view value;
        bool hasValue = false;  // the line had an '='
    };
    // All occurrences of one section name, their keys in file order.
    struct Section {
        std::vector<Key> keys;
        std::unordered_map<std::string_view, size_t, NameHash, NameEqual> firstKey;
    };

    std::string text;
    std::vector<std::string_view> sectionOrder;
    std::vector<Section> sections;
    std::unordered_map<std::string_view, size_t, NameHash, NameEqual> sectionIndex;

    void Parse();
    const Section* FindSection(std::string_view name) const
    {
        const auto it = sectionIndex.find(Trim(name));
        return it == sectionIndex.end() ? nullptr : &sections[it->second];
    }
};

void ProfileFile::Impl::Parse()
{
    const std::string_view all(text);
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = Trim(all.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            std::string_view name = line.substr(1);
            const size_t close = name.find(']');
            if (close != std::string_view::npos) name = name.substr(0, close);
            name = Trim(name);
            sectionOrder.push_back(name);
            const auto [it, added] = sectionIndex.emplace(name, sections.size());
            if (added) sections.emplace_back();
            current = &sections[it->second];
            continue;
        }
        if (!current) continue;  // nothing before the first section counts
        Key key;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            key.name = line;
        } else {
            key.name = Trim(line.substr(0, eq));
            std::string_view value = Trim(line.substr(eq + 1));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            key.value = value;
            key.hasValue = true;
        }
        current->firstKey.emplace(key.name, current->keys.size());
        current->keys.push_back(key);
    }
}

ProfileFile::ProfileFile() : impl_(std::make_unique<Impl>()) {}
ProfileFile::~ProfileFile() = default;

std::optional<std::string_view> ProfileFile::Find(std::string_view section, std::string_view key) const
{
    const Impl::Section* s = impl_->FindSection(section);
    if (!s) return std::nullopt;
    const auto it = s->firstKey.find(Trim(key));
    if (it == s->firstKey.end()) return std::nullopt;
    const Impl::Key& k = s->keys[it->second];
    if (!k.hasValue) return std::nullopt;
    return k.value;
}

bool ProfileFile::HasSection(std::string_view section) const { return impl_->FindSection(section) != nullptr; }

std::vector<std::string> ProfileFile::Keys(std::string_view section) const
{
    std::vector<std::string> out;
    if (const Impl::Section* s = impl_->FindSection(section)) {
        out.reserve(s->keys.size());
        for (const auto& k : s->keys) out.emplace_back(k.name);
    }
    return out;
}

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

    std::string text;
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
    return CutNameList(ProfileFile::Open(path)->Keys(section), bufferSize);
}

std::vector<std::string> GetPrivateProfileSectionNames(size_t bufferSize, const std::string& path)
{
    return CutNameList(ProfileFile::Open(path)->Sections(), bufferSize);
}

/*
 * Finds EDS files in a repository folder and reads the header fields the chooser shows, grouping
 * the files by vendor. ScanEdsRepository lists the matching files in sorted name order and calls
 * ReadEdsHeader on each. ReadEdsHeader streams the file through ForEachLine and fills an
 * __eds_info__ record from three known sections. SortedVendorOrder gives a display order over the
 * scan's vendors without reordering them. RepositoryFolder and DefaultRepositoryFolder pick the
 * folder to scan.
 */
#include "EdsRepository.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "CanTypes.h"
#include "StringTable.h"

namespace {

struct FileCloser {
    // Only constructed from non-null results, since every FilePtr is checked or compared after
    // fopen.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// line starts with key (key is upper case; line compared as if upper-cased).
bool StartsWithUpper(const char* line, size_t length, const std::string& key)
{
    if (length < key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        // Only line is upper-cased, so a key with lower-case letters can never match.
        if (std::toupper(static_cast<unsigned char>(line[i])) != static_cast<unsigned char>(key[i])) return false;
    }
    return true;
}

bool CanOpenForReading(const std::string& path)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    return file != nullptr;
}

enum class Section { None, DeviceInfo, FileInfo, Comments };

// Reads a file line by line through a block buffer and hands each line
// (without its line end) to handle; handle returns false to stop.
template <typename Handler>
void ForEachLine(std::FILE* file, Handler&& handle)
{
    constexpr size_t kBlock = 16384;
    std::vector<char> buffer(kBlock);
    // carry holds a line that spans a block boundary, or the unterminated tail of the file.
    std::string carry;
    for (;;) {
        const size_t got = std::fread(buffer.data(), 1, kBlock, file);
        if (got == 0) break;
        size_t start = 0;
        for (size_t i = 0; i < got; ++i) {
            if (buffer[i] != '\n') continue;
            const char* line = buffer.data() + start;
            size_t length = i - start;
            if (!carry.empty()) {
                carry.append(line, length);
                // When a line was split across reads, it is handed over from carry, joined with
                // its rest from this block.
                line = carry.data();
                length = carry.size();
            }
            if (length > 0 && line[length - 1] == '\r') --length;
            const bool go = handle(line, length);
            // Cleared only after handle returns, because line may point into carry. For "A\r\nB",
            // handle gets "A" and then, after the loop, "B".
            carry.clear();
            if (!go) return;
            start = i + 1;
        }
        carry.append(buffer.data() + start, got - start);
    }
    if (!carry.empty()) {
        size_t length = carry.size();
        if (carry[length - 1] == '\r') --length;
        handle(carry.data(), length);
    }
}

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string ReadEdsHeader(const std::string& path, __eds_info__& record)
{
    record.description.clear();
    record.edsPath = path;
    std::string vendor;

    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::string();

    // Static, so the key texts are loaded once, on the first call.
    static const std::string kDeviceInfo = LoadStringById(6167);
    static const std::string kFileInfo = LoadStringById(6157);
    static const std::string kComments = LoadStringById(6165);
    static const std::string kVendor = LoadStringById(6153);
    static const std::string kProduct = LoadStringById(6152);
    static const std::string kNumber = LoadStringById(6151);
    static const std::string kRevision = LoadStringById(6150);
    static const std::string kDescription = LoadStringById(6166);

    int headers = 0;
    Section section = Section::None;
    auto value = [](const char* line, size_t length, const std::string& key) {
        return std::string(line + key.size(), length - key.size());
    };

    ForEachLine(file.get(), [&](const char* line, size_t length) {
        if (length > 0 && line[0] == '[') {
            // Reading stops at the first bracket line after three known headers. A header seen
            // twice also counts toward the three.
            if (headers >= 3) return false;
            if (StartsWithUpper(line, length, kDeviceInfo)) {
                section = Section::DeviceInfo;
                ++headers;
            } else if (StartsWithUpper(line, length, kFileInfo)) {
                section = Section::FileInfo;
                ++headers;
            } else if (StartsWithUpper(line, length, kComments)) {
                section = Section::Comments;
                ++headers;
                // A repeated comment section starts the comment over, so only its last occurrence
                // is kept.
                record.comment.clear();
            } else {
                // Keys of any other section (a module's ProductName, an
                // object's Description) must not overwrite the header's.
                section = Section::None;
            }
            return true;
        }
        switch (section) {
        case Section::DeviceInfo:
            if (StartsWithUpper(line, length, kVendor)) {
                vendor = value(line, length, kVendor);
                record.vendorName = vendor;
            } else if (StartsWithUpper(line, length, kProduct)) {
                record.productName = value(line, length, kProduct);
            } else if (StartsWithUpper(line, length, kNumber)) {
                record.productNumber = value(line, length, kNumber);
            } else if (StartsWithUpper(line, length, kRevision)) {
                record.revision = value(line, length, kRevision);
            }
            break;
        case Section::FileInfo:
            if (StartsWithUpper(line, length, kDescription)) record.description = value(line, length, kDescription);
            break;
        case Section::Comments:
            // Checked before "LINE", since every "LINES" key also starts with "LINE".
            if (StartsWithUpper(line, length, "LINES")) break;
            if (StartsWithUpper(line, length, "LINE")) {
                // The text follows the first "=": "Line10=" is one character
                // longer than "Line1=".
                const void* eq = std::memchr(line, '=', length);
                const size_t from = eq != nullptr ? static_cast<size_t>(static_cast<const char*>(eq) - line) + 1
                                                  : std::min<size_t>(6, length);
                record.comment.append(line + from, length - from);
                record.comment += "\r\n";
            }
            break;
        case Section::None:
            break;
        }
        return true;
    });
    file.reset();

    const size_t dot = path.rfind('.');
    // The text after the last '.' is replaced by string 6159. Without a dot, it is appended after
    // a new '.'.
    std::string bitmap = (dot == std::string::npos ? path + "." : path.substr(0, dot + 1)) + LoadStringById(6159);
    record.bitmapPath = CanOpenForReading(bitmap) ? bitmap : std::string();
    // The result is empty when the file cannot be opened or has no vendor key. Only description is
    // reset up front; the other fields keep earlier values unless the file sets them.
    return vendor;
}

EdsRepositoryScan ScanEdsRepository(const std::string& folder)
{
    namespace fs = std::filesystem;
    EdsRepositoryScan scan;
    scan.folder = folder;

    std::string base = folder;
    // An empty folder scans "." and file paths are then plain names.
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '/';

    // "*.eds" matches any case of the extension, as on the file systems the
    // EDS libraries come from.
    const std::string pattern = LoadStringById(6156);
    const std::string ext = Upper(pattern.substr(pattern.find('.')));
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(fs::path(base.empty() ? std::string(".") : base), ec);
    // A directory error ends the listing silently, leaving a partial or empty scan.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // A name must be longer than the extension, so a file named only ".eds" is skipped.
        if (name.size() <= ext.size()) continue;
        if (Upper(name.substr(name.size() - ext.size())) != ext) continue;
        names.push_back(std::move(name));
    }
    // Sorting the names here puts each vendor's files in byte order of name.
    std::sort(names.begin(), names.end());

    std::map<std::string, size_t> byVendor;
    for (const std::string& name : names) {
        __eds_info__ record;
        const std::string vendor = ReadEdsHeader(base + name, record);
        // Files without a vendor are left out of the scan.
        if (vendor.empty()) continue;
        auto found = byVendor.find(vendor);
        if (found == byVendor.end()) {
            found = byVendor.emplace(vendor, scan.vendors.size()).first;
            scan.vendors.push_back(EdsVendorFiles{vendor, {}});
            std::string normal = vendor;
            // Checked only when a vendor is first seen. If several vendors match, the last one to
            // appear becomes preselect.
            if (NormalizeString(normal).find("TARN") != std::string::npos)
                scan.preselect = static_cast<int>(found->second);
        }
        scan.vendors[found->second].files.push_back(std::move(record));
    }
    return scan;
}

std::vector<int> SortedVendorOrder(const EdsRepositoryScan& scan)
{
    std::vector<int> order(scan.vendors.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // The sort is stable, so vendors equal apart from case keep scan order: "b", "A", "a" gives 1,
    // 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return Upper(scan.vendors[a].vendor) < Upper(scan.vendors[b].vendor);
    });
    return order;
}

std::string DefaultRepositoryFolder(const std::string& programFolder)
{
    // The stored text uses the other platform's separator.
    std::string sub = LoadStringById(6158);
    std::replace(sub.begin(), sub.end(), '\\', '/');
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder + sub;
}

std::string RepositoryFolder(const std::string& startPath, const std::string* storedFolder,
                             const std::string& programFolder)
{
    // The stored folder is used only when no start path is given. Otherwise, or without a stored
    // value, the default under the program folder is used.
    if (startPath.empty() && storedFolder != nullptr) return *storedFolder;
    return DefaultRepositoryFolder(programFolder);
}

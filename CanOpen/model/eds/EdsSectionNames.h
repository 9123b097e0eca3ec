#pragma once
// What the checks before an EDS import keep about the file's sections: the
// names still to be read, and the line of every section header.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The section names of an EDS file, upper case and trimmed, with the mark of
// the ones a reader has read. They are kept in the order of a byte-wise
// comparison, which is the order every walk over them follows; names that
// share a prefix sit side by side.
class EdsSectionNames {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Takes names (normalised, in file order) as the unread names. Returns
    // the file position of the earliest name that repeats an earlier one, or
    // names.size() when all differ; the names are taken over either way.
    size_t Assign(std::vector<std::string> names);
    void Clear();

    // The names in file order, read or not.
    size_t FileCount() const { return names_.size(); }
    const std::string& FileName(size_t filePosition) const { return names_[filePosition]; }

    // Positions below are in the sorted order, over every name read or not.
    size_t Count() const { return sorted_.size(); }
    const std::string& NameAt(size_t position) const { return names_[sorted_[position].file]; }
    bool IsReadAt(size_t position) const { return read_[sorted_[position].file] != 0; }
    void MarkReadAt(size_t position) { read_[sorted_[position].file] = 1; }

    // The position of upperName, npos when absent.
    size_t Find(std::string_view upperName) const;
    bool IsUnread(std::string_view upperName) const;
    // Marks upperName read (every copy of it, should the file repeat it).
    void MarkRead(std::string_view upperName);
    // The positions of the unread names that begin with upperPrefix, in order.
    void FindUnreadWithPrefix(std::string_view upperPrefix, std::vector<size_t>& positions) const;

    // The unread names, each mapped to itself.
    std::map<std::string, std::string> UnreadMap() const;

private:
    struct Entry {
        std::uint64_t head;  // the first eight bytes, big end first, zero padded
        std::uint32_t file;  // position in names_
    };
    // The first position whose name is not less than key.
    size_t LowerBound(std::string_view key) const;

    std::vector<std::string> names_;  // file order
    std::vector<Entry> sorted_;
    std::vector<char> read_;  // by file position
};

// The line of every section header of an EDS file, by the header's name as
// the line check forms it (brackets removed, upper case, trimmed).
class EdsLineNumbers {
public:
    void Clear();
    void Reserve(size_t count);
    void Add(std::string_view name, int line);
    size_t Count() const { return lines_.size(); }
    std::string_view NameAt(size_t i) const { return std::string_view(text_).substr(lines_[i].offset, lines_[i].size); }
    // Name -> line number in decimal.
    std::map<std::string, std::string> Map() const;

private:
    struct Line {
        std::uint32_t offset;
        std::uint32_t size;
        int line;
    };
    std::string text_;  // the names one after another
    std::vector<Line> lines_;
};

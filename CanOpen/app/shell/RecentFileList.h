#pragma once
// The recent-file list: most recent first, each path once, at most a fixed
// number of entries (9 for projects).
#include <cstddef>
#include <string>
#include <vector>

class CRecentFileList {
public:
    explicit CRecentFileList(std::size_t size);

    // Puts path at the top; an entry already in the list moves up instead of
    // being repeated; the oldest entry falls off when the list is full.
    // Empty paths are ignored.
    void Add(const std::string& path);
    // Drops the entry at index (a file that could no longer be opened).
    void Remove(std::size_t index);
    void Remove(const std::string& path);

    std::size_t GetSize() const { return m_size; }
    std::size_t GetCount() const { return m_entries.size(); }
    const std::string& operator[](std::size_t index) const { return m_entries[index]; }
    const std::vector<std::string>& Entries() const { return m_entries; }

    // Replaces the entries (loading the settings), keeping the order given and
    // the same rules as Add: no empties, no repeats, at most GetSize().
    void Assign(const std::vector<std::string>& entries);

    // Menu text of an entry: "&1 path" for the first ... "&9 path".
    std::string MenuText(std::size_t index) const;

private:
    std::size_t m_size;
    std::vector<std::string> m_entries;
};

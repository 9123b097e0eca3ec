/*
 * Keeps paths newest first, each path once, capped at the size given at construction. Add and
 * Assign keep the same rules, and MenuText formats an entry for a menu.
 */
#include "RecentFileList.h"

#include <algorithm>

CRecentFileList::CRecentFileList(std::size_t size) : m_size(size) {}

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty() || m_size == 0) return;
    // Removing first turns a repeat into a move to the top, e.g. [a,b,c] plus b gives [b,a,c].
    Remove(path);
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > m_size) m_entries.resize(m_size);
}

void CRecentFileList::Remove(std::size_t index)
{
    if (index < m_entries.size()) m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void CRecentFileList::Remove(const std::string& path)
{
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
}

void CRecentFileList::Assign(const std::vector<std::string>& entries)
{
    m_entries.clear();
    for (const std::string& path : entries) {
        if (path.empty() || std::find(m_entries.begin(), m_entries.end(), path) != m_entries.end()) continue;
        // Checked after the repeat test, so duplicates past the cap do not end the loop early.
        if (m_entries.size() == m_size) break;
        m_entries.push_back(path);
    }
}

std::string CRecentFileList::MenuText(std::size_t index) const
{
    if (index >= m_entries.size()) return {};
    // "&" in a path would otherwise turn the next letter into a mnemonic.
    std::string escaped;
    for (char c : m_entries[index]) {
        if (c == '&') escaped += '&';
        escaped += c;
    }
    return "&" + std::to_string(index + 1) + " " + escaped;
}

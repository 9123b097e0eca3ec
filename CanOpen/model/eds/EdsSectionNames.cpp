#include "EdsSectionNames.h"

#include <algorithm>

namespace {

// The first eight bytes of a name as one number, big end first and padded
// with zeros: numbers that differ order their names as a byte-wise
// comparison would, so most comparisons take one instruction.
std::uint64_t Head(std::string_view name)
{
    std::uint64_t head = 0;
    const size_t n = std::min<size_t>(name.size(), 8);
    for (size_t i = 0; i < n; ++i) head |= std::uint64_t{static_cast<unsigned char>(name[i])} << (56 - 8 * i);
    return head;
}

}  // namespace

size_t EdsSectionNames::Assign(std::vector<std::string> names)
{
    names_ = std::move(names);
    read_.assign(names_.size(), 0);
    sorted_.resize(names_.size());
    for (size_t i = 0; i < names_.size(); ++i) sorted_[i] = Entry{Head(names_[i]), static_cast<std::uint32_t>(i)};
    // Equal names keep their file order, so the second of a run of equal
    // names is the first repetition of that name. Files list their sections
    // mostly in order already, which a merging sort takes in long runs.
    std::stable_sort(sorted_.begin(), sorted_.end(), [this](const Entry& a, const Entry& b) {
        if (a.head != b.head) return a.head < b.head;
        return names_[a.file] < names_[b.file];
    });
    size_t repeated = names_.size();
    for (size_t k = 1; k < sorted_.size(); ++k) {
        const Entry& here = sorted_[k];
        const Entry& before = sorted_[k - 1];
        if (here.head == before.head && names_[here.file] == names_[before.file]) {
            repeated = std::min<size_t>(repeated, here.file);
        }
    }
    return repeated;
}

void EdsSectionNames::Clear()
{
    names_.clear();
    sorted_.clear();
    read_.clear();
}

size_t EdsSectionNames::LowerBound(std::string_view key) const
{
    const std::uint64_t head = Head(key);
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), key, [&](const Entry& e, std::string_view k) {
        if (e.head != head) return e.head < head;
        return std::string_view(names_[e.file]) < k;
    });
    return static_cast<size_t>(at - sorted_.begin());
}

size_t EdsSectionNames::Find(std::string_view upperName) const
{
    const size_t at = LowerBound(upperName);
    return at < sorted_.size() && names_[sorted_[at].file] == upperName ? at : npos;
}

bool EdsSectionNames::IsUnread(std::string_view upperName) const
{
    // Equal names sit side by side; any of them unread counts.
    for (size_t at = LowerBound(upperName); at < sorted_.size() && names_[sorted_[at].file] == upperName; ++at) {
        if (!IsReadAt(at)) return true;
    }
    return false;
}

void EdsSectionNames::MarkRead(std::string_view upperName)
{
    for (size_t at = LowerBound(upperName); at < sorted_.size() && names_[sorted_[at].file] == upperName; ++at) {
        MarkReadAt(at);
    }
}

void EdsSectionNames::FindUnreadWithPrefix(std::string_view upperPrefix, std::vector<size_t>& positions) const
{
    positions.clear();
    for (size_t at = LowerBound(upperPrefix);
         at < sorted_.size() && std::string_view(names_[sorted_[at].file]).substr(0, upperPrefix.size()) == upperPrefix;
         ++at) {
        if (!IsReadAt(at)) positions.push_back(at);
    }
}

std::map<std::string, std::string> EdsSectionNames::UnreadMap() const
{
    std::map<std::string, std::string> unread;
    for (size_t at = 0; at < sorted_.size(); ++at) {
        if (!IsReadAt(at)) unread.emplace_hint(unread.end(), NameAt(at), NameAt(at));
    }
    return unread;
}

void EdsLineNumbers::Clear()
{
    text_.clear();
    lines_.clear();
}

void EdsLineNumbers::Reserve(size_t count)
{
    lines_.reserve(count);
    // Section names run some ten bytes.
    text_.reserve(count * 12);
}

void EdsLineNumbers::Add(std::string_view name, int line)
{
    lines_.push_back(Line{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(name.size()), line});
    text_.append(name);
}

std::map<std::string, std::string> EdsLineNumbers::Map() const
{
    std::map<std::string, std::string> lines;
    for (size_t i = 0; i < lines_.size(); ++i) lines.emplace(NameAt(i), std::to_string(lines_[i].line));
    return lines;
}

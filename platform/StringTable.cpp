#include "StringTable.h"

#include <unordered_map>

namespace {
const std::string kEmpty;

const std::unordered_map<UINT, std::string>& Table()
{
    static const std::unordered_map<UINT, std::string> table = {
        {6187, "Duplicate entry #1 insection #2 ."},
        {6188, "Entry #1 in section #2 not found."},
        {6189, "Entry #1 in section #2 is not allowed."},
    };
    return table;
}
}  // namespace

const std::string& LoadStringById(UINT id)
{
    const auto& table = Table();
    auto it = table.find(id);
    return it == table.end() ? kEmpty : it->second;
}

bool HasStringId(UINT id) { return Table().count(id) != 0; }

/*
 * Checks a group name against a minimum length, builds the refusal message from a string-table
 * text with its "%1" filled in, and writes accepted properties back to a group.
 * CommitGroupProperties does no checking of its own, so the name rule is applied only through
 * GroupNameProblem.
 */
#include "GroupProps.h"

#include "CanGroup.h"
#include "StringTable.h"

namespace {
constexpr UINT IDS_GROUP_NAME_EMPTY = 6267;
constexpr size_t kMinGroupName = 1;
}  // namespace

std::string FormatPercent1(const std::string& text, const std::string& arg)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" at the end of text, or followed by anything but "1", is copied as it stands;
        // "%1%1" with arg "2" gives "22".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '1') {
            out += arg;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string GroupNameProblem(const std::string& name)
{
    if (name.size() >= kMinGroupName) return std::string();
    return FormatPercent1(LoadStringById(IDS_GROUP_NAME_EMPTY), std::to_string(kMinGroupName));
}

void CommitGroupProperties(CCanGroup* group, const std::string& name, const std::string& description)
{
    if (group == nullptr) return;
    group->SetName(name);
    group->SetComment(description);
    group->SetConfigured(1);
    group->SetLabelText(CP_BOTTOM_CENTER, name);
}

/*
 * Turns the program's file version text into the About box line "word version (build n)", with the
 * build taken from the last comma-separated field.
 */
#include "VersionLine.h"

#include "MessageTemplates.h"
#include "StringTable.h"

std::string FormatVersionLine(const std::string& fileVersion, const std::string& word)
{
    if (word.empty()) return {};
    const std::size_t lastComma = fileVersion.rfind(',');
    const std::string build = lastComma == std::string::npos ? fileVersion : fileVersion.substr(lastComma + 1);

    std::string version = fileVersion;
    // For "1, 98, 0,1234" the search from position 2 finds the comma at 5. The head "1, 98"
    // becomes "1.98" and the build is "1234", which gives "word 1.98 (build 1234)".
    const std::size_t cut = fileVersion.size() > 2 ? fileVersion.find(',', 2) : std::string::npos;
    if (cut != std::string::npos) {
        const std::string head = fileVersion.substr(0, cut);
        version.clear();
        for (std::size_t i = 0; i < head.size(); ++i) {
            // Only a comma followed by a blank becomes a dot, and both characters are consumed.
            if (head[i] == ',' && i + 1 < head.size() && head[i + 1] == ' ') {
                version += '.';
                ++i;
            } else {
                version += head[i];
            }
        }
    }
    return word + " " + version + " (build " + build + ")";
}

std::string AboutVersionLine()
{
    std::string fileVersion;
    GetOwnFileVersion(fileVersion);
    if (fileVersion.empty()) return {};
    constexpr UINT kVersionWord = 6164;
    if (!HasStringId(kVersionWord)) return {};
    return FormatVersionLine(fileVersion, LoadStringById(kVersionWord));
}

#include "EdsIni.h"

#include <algorithm>
#include <vector>

#include "CanException.h"
#include "CanTypes.h"
#include "LogView.h"
#include "ProfileFile.h"

namespace {

// Value texts are read through a buffer of this size, so one read keeps at
// most 255 characters.
constexpr int kValueBufferSize = 256;
// Key names are read whole: a fixed name buffer would cut a long object list
// in the middle of a name, and the cut name would then pass for a duplicate
// or silently drop objects.
constexpr size_t kKeyNamesBufferSize = static_cast<size_t>(-1);
// Default of the underlying read: a value equal to it counts as absent.
const char* const kAbsent = "___";

// The section as the profile reader sees it: the program writes indexes as
// "0x1018", the file names the section [1018].
std::string SectionForRead(const std::string& section)
{
    if (section.find("0x") != std::string::npos) return section.size() > 2 ? section.substr(2) : std::string();
    return section;
}

// Reads key with the absent marker as default (at most 255 characters);
// found tells whether a value was there.
std::string ReadRaw(const std::string& section, const std::string& key, const std::string& file, bool& found)
{
    std::string text = GetPrivateProfileString(section, key, kAbsent, kValueBufferSize, file);
    found = text != kAbsent;
    return text;
}

void StrikeKey(EdsKeyList* keys, const std::string& key)
{
    if (keys != nullptr) keys->erase(key);
}

}  // namespace

BOOL IsOctalText(const std::string& text)
{
    std::string normalised = text;
    NormalizeString(normalised);
    return !normalised.empty() && normalised[0] == '0' && normalised.size() <= 11;
}

void CheckIniEntry(int policy, BOOL found, const std::string& section, const std::string& key,
                   const std::string& file)
{
    if (policy == ENTRY_FORBIDDEN && found) {
        GetLogView().AddMessage(6189, file, 0, key, section);
        ThrowCanException(CCanException::EdsRejected);
    }
    if (policy == ENTRY_REQUIRED && !found) {
        GetLogView().AddMessage(6188, file, 0, key, section);
        ThrowCanException(CCanException::EdsRejected);
    }
    if (policy == ENTRY_OPTIONAL && !found) GetLogView().AddMessage(6188, file, 0, key, section);
}

int ReadIniInt(const std::string& section, const std::string& key, int def, const std::string& file,
               EdsKeyList* keys, int policy)
{
    const std::string sect = SectionForRead(section);
    std::string normKey = key;
    NormalizeString(normKey);

    bool found = false;
    const std::string text = ReadRaw(sect, normKey, file, found);
    StrikeKey(keys, normKey);
    CheckIniEntry(policy, found ? TRUE : FALSE, sect, normKey, file);

    // The absent marker written as a value counts as a missing key.
    if (!found) return def;
    if (IsOctalText(text)) return static_cast<int>(ParseNumber(text));
    return GetPrivateProfileInt(sect, normKey, def, file);
}

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def,
                          int maxChars, const std::string& file, EdsKeyList* keys, int policy)
{
    std::string normKey = key;
    NormalizeString(normKey);
    const std::string sect = SectionForRead(section);

    bool found = false;
    std::string text = ReadRaw(sect, normKey, file, found);
    StrikeKey(keys, normKey);
    CheckIniEntry(policy, found ? TRUE : FALSE, sect, normKey, file);

    if (!found) return def;
    const size_t limit = static_cast<size_t>(std::clamp(maxChars, 0, kValueBufferSize - 1));
    if (text.size() > limit) text.resize(limit);
    return text;
}

void ReadSectionKeys(const std::string& section, EdsKeyList* keys, const std::string& file)
{
    if (keys == nullptr) return;
    const std::vector<std::string> names = GetPrivateProfileKeyNames(section, kKeyNamesBufferSize, file);
    keys->clear();
    for (std::string name : names) {
        NormalizeString(name);
        if (keys->count(name) != 0) {
            GetLogView().AddMessage(6187, file, 0, name, section);
            ThrowCanException(CCanException::EdsRejected);
        }
        keys->emplace(name, name);
    }
}

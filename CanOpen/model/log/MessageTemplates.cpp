#include "MessageTemplates.h"

#include <array>

#include "LogView.h"
#include "MessageBox.h"
#include "StringTable.h"
#include "Version.h"

namespace {

// Replaces every occurrence of key, continuing after each inserted text so a
// replacement that contains key cannot make the scan run forever.
void ReplaceEach(std::string& text, const std::string& key, const std::string& replacement)
{
    std::size_t pos = 0;
    while ((pos = text.find(key, pos)) != std::string::npos) {
        text.replace(pos, key.size(), replacement);
        pos += replacement.size();
    }
}

} // namespace

std::string FillMessageTemplate(const std::string& text, const std::string& t1, const std::string& t2,
                                const std::string& t3, const std::string& t4)
{
    std::string filled = text;
    ReplaceEach(filled, "#1", t1);
    ReplaceEach(filled, "#2", t2);
    ReplaceEach(filled, "#3", t3);
    ReplaceEach(filled, "#4", t4);
    return filled;
}

int ShowMessageTemplate(UINT id, int style, const std::string& t1, const std::string& t2,
                        const std::string& t3, const std::string& t4)
{
    const std::string text = FillMessageTemplate(LoadStringById(id), t1, t2, t3, t4);
    if (style & MB_LOG_MESSAGE) GetLogView().AddEntry(text, std::string(), 0);
    return AfxMessageBox(text, style & ~MB_LOG_MESSAGE);
}

int ShowMessageById(UINT id, const std::string& t1, const std::string& t2, const std::string& t3,
                    const std::string& t4)
{
    return ShowMessageTemplate(id, MB_ICONEXCLAMATION | MB_OK, t1, t2, t3, t4);
}

BOOL GetOwnFileVersion(std::string& text)
{
    // The build fixes the version text; a build without one leaves the
    // caller's text as it was, like a program without version information.
    const char* version = ProgramVersionText();
    if (version != nullptr && *version != '\0') text = version;
    return TRUE;
}

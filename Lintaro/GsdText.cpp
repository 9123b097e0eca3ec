/*
 * Text helpers for line-based parsing: they drop a semicolon comment or quoted parts while
 * tracking double quotes, trim blanks, and scan numbers, keyword indices and one %s substitution.
 */
#include "GsdText.h"

#include "WinCrt.h"

namespace lintaro {

// The same six characters the C locale counts as white space, without depending on a locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A semicolon inside double quotes is kept; e.g. a = "x;y" ; note gives a = "x;y" followed by its
// blank. After an unclosed quote the rest of the line is kept.
std::string CutComment(const std::string& text)
{
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        else if (text[i] == ';' && !quoted) return text.substr(0, i);
    }
    return text;
}

// The quote characters go as well; an unclosed quote drops everything after it.
std::string WithoutQuoted(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        else if (!quoted) out += c;
    }
    return out;
}

void TrimRight(std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    text.resize(end);
}

std::string TrimLeft(const std::string& text)
{
    std::size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin])) ++begin;
    return text.substr(begin);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

void SkipBlanks(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

bool ScanInt(std::string_view text, std::size_t& pos, int& value)
{
    // pos equal to the size passes an empty view, which consumes nothing and so fails.
    if (pos > text.size()) return false;
    std::size_t consumed = 0;
    const DWORD number = wincrt::StrToUL(text.substr(pos), 0, &consumed);
    // When nothing is consumed, pos and value are left untouched.
    if (consumed == 0) return false;
    pos += consumed;
    value = static_cast<int>(number);
    return true;
}

bool ScanKeywordIndex(std::string_view text, std::string_view keyword, int& value)
{
    // Accepts e.g. Slot (12 or Slot(12), giving 12; nothing after the number is checked.
    if (!StartsWith(text, keyword)) return false;
    std::size_t pos = keyword.size();
    SkipBlanks(text, pos);
    if (pos >= text.size() || text[pos] != '(') return false;
    ++pos;
    int number = 0;
    if (!ScanInt(text, pos, number)) return false;
    // Like the scan pattern it stands for, the closing parenthesis is not
    // needed once the number has been read.
    value = number;
    return true;
}

std::string FormatText(const std::string& format, const std::string& argument)
{
    // Only the first %s is replaced and the argument goes in as it is; a format without %s comes
    // back unchanged.
    const std::size_t at = format.find("%s");
    if (at == std::string::npos) return format;
    return format.substr(0, at) + argument + format.substr(at + 2);
}

}  // namespace lintaro

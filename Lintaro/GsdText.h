#pragma once
// Small text helpers of the module description reader: comment removal that
// respects quoted texts, prefix tests, and the number reading of "%i".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lintaro {

bool IsBlank(char c);

// The text before the first ';' that is not inside a double-quoted text.
std::string CutComment(const std::string& text);

// The text with every double-quoted part (quotes included) removed, so that
// words inside texts are not taken for keywords.
std::string WithoutQuoted(const std::string& text);

void TrimRight(std::string& text);
std::string TrimLeft(const std::string& text);

bool StartsWith(std::string_view text, std::string_view prefix);

// Reads a number as "%i" does at text[pos]: blanks, an optional sign, then
// "0x" hexadecimal, "0" octal or decimal, 32 bits wrapping. Advances pos and
// returns true when at least one digit was read.
bool ScanInt(std::string_view text, std::size_t& pos, int& value);

void SkipBlanks(std::string_view text, std::size_t& pos);

// Matches "<keyword> ( <number>" at the start of text (blanks optional);
// true with the number when it is there.
bool ScanKeywordIndex(std::string_view text, std::string_view keyword, int& value);

// Replaces the first "%s" of format by argument.
std::string FormatText(const std::string& format, const std::string& argument);

}  // namespace lintaro

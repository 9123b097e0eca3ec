#pragma once
// The About box's version line, built from the program's file version text.
#include <string>

// From a file version text such as "1, 98, 0,1234": build = the text after the
// last "," (the whole text without one); version = the text before the first
// "," at or after position 2 with every ", " replaced by "." (the whole text
// unchanged without such a comma); the line is word + " " + version +
// " (build " + build + ")". An empty word gives an empty line.
std::string FormatVersionLine(const std::string& fileVersion, const std::string& word);

// The line the About box shows: the program's own file version text and
// string 6164 ("Version"); empty when either is missing.
std::string AboutVersionLine();

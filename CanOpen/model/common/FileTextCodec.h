#pragma once
// Texts read from EDS and module description files are bytes. They are shown
// decoded as UTF-8 when they are valid UTF-8, else as Windows-1252, which most
// older files use; the bytes themselves are kept and written back unchanged.
#include <string>

// The text as UTF-8 for display: the bytes unchanged when they already are
// valid UTF-8, else each byte taken as a Windows-1252 character.
std::string FileTextToUtf8(const std::string& bytes);

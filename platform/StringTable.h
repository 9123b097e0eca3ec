#pragma once
// The program's string table: every numbered user-visible text, kept exactly
// as the program shows it (spelling included).
#include <string>
#include <vector>

#include "WinTypes.h"

// The text with the given id; the shared empty text when the table has none.
const std::string& LoadStringById(UINT id);
// Whether the table holds the id at all.
bool HasStringId(UINT id);
// Every id in the table, ascending.
std::vector<UINT> AllStringIds();

#pragma once
// What the group properties dialog decides without a window: the rule on the
// group's name and the write-back on OK.
#include <string>

class CCanGroup;

// Fills "%1" of a message text (the form of the messages whose placeholder is
// "%1" rather than "#1").
std::string FormatPercent1(const std::string& text, const std::string& arg);

// The message shown for a name the group cannot take; empty when the name is
// accepted. A name needs one character at least; blanks count.
std::string GroupNameProblem(const std::string& name);

// Writes name and description to group, marks it configured and lets its
// diagram label show the new name. Nothing happens for a null group.
void CommitGroupProperties(CCanGroup* group, const std::string& name, const std::string& description);

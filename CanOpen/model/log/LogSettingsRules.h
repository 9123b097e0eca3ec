#pragma once
// What the program log path and the device log extension may be, whether the
// user types them on the Logging page or a project brings them: the log
// service appends to these files, so they may name nothing but log files.
#include <string>

// Why path may not be the program log; empty when it may. An empty path (no
// program log) may. A program log is a file whose name ends in ".log" or
// ".txt" (in any case) and that, when it exists, is a regular file, not a
// link, folder or device.
std::string LogPathRefusal(const std::string& path);
// Why extension may not be the device log extension; empty when it may. The
// device log is the EDS path with this extension, so only a plain extension
// keeps it beside the EDS, and "eds" or "dcf" would name the EDS itself. An
// empty extension (no device logs) may.
std::string LogExtensionRefusal(const std::string& extension);

// The two rules in a sentence each, for the messages that refuse a setting.
extern const char* const kLogPathRule;
extern const char* const kLogExtensionRule;

// A text from a file or an edit as one line of a message or the log: control
// characters (a line break above all) become '?'.
std::string LogPlainText(const std::string& text);

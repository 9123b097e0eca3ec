#pragma once
// Numbered user messages with up to four "#1".."#4" placeholders, and the
// program's own version text.
#include <string>

#include "WinTypes.h"

// Style bit of our own: also copy the filled text to the log window and the
// program log. It has no effect on the message box itself.
constexpr int MB_LOG_MESSAGE = 0x10000000;

// Fills a template: every "#1" is replaced by t1, then every "#2" by t2, then
// "#3", then "#4". Each pass scans left to right and continues after the text
// it inserted, so a replacement that contains its own placeholder is not
// replaced again (a later placeholder in it is, by the later pass).
std::string FillMessageTemplate(const std::string& text, const std::string& t1, const std::string& t2,
                                const std::string& t3, const std::string& t4);

// Shows the string-table text of id (empty when absent) filled with t1..t4 in
// a message box with the buttons and icon the style selects; with
// MB_LOG_MESSAGE set the text is queued to the log first (no file, line 0).
// Returns the button pressed (IDOK, IDYES, IDNO, ...).
int ShowMessageTemplate(UINT id, int style, const std::string& t1 = {}, const std::string& t2 = {},
                        const std::string& t3 = {}, const std::string& t4 = {});
// ShowMessageTemplate with an OK button and the exclamation icon (0x30).
int ShowMessageById(UINT id, const std::string& t1 = {}, const std::string& t2 = {},
                    const std::string& t3 = {}, const std::string& t4 = {});

// The program's file version text ("a, b, c, d"). Leaves text unchanged when
// the build has none; never fails otherwise.
BOOL GetOwnFileVersion(std::string& text);

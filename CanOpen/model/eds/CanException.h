#pragma once
// The program's own exception. Deep readers throw it with a numeric code; the
// code is never shown to the user: before throwing 502 the EDS reader logs a
// numbered message, and the catcher shows its own text.
//
// Thrown and caught by value (catch (const CCanException&)), so nothing has
// to be freed by the catcher.
#include <exception>
#include <string>

#include "WinTypes.h"

class CCanException : public std::exception {
public:
    enum Code : int {
        NoList = 500,        // an internal call was made without its list
        FileNotOpened = 501, // the EDS file cannot be measured or opened
        EdsRejected = 502,   // the EDS content is rejected (a message was logged)
    };

    // The default form (code 0, empty text, extra -1) is what dynamic
    // creation gives.
    CCanException() = default;
    CCanException(int code, std::string text, int extra);

    int GetCode() const { return m_code; }
    const std::string& GetText() const { return m_text; }
    int GetExtra() const { return m_extra; }

    const char* what() const noexcept override;

    // Shows the string-table text of the code (of messageId when the code is
    // 0) in a message box of the given type and returns the box's result;
    // IDCANCEL without a box when both are 0.
    int ReportError(int type = 0, UINT messageId = 0) const;

private:
    int m_code = 0;
    std::string m_text;
    int m_extra = -1;
    std::string m_what;
};

// Throws a CCanException with code, an empty text and extra -1; the text and
// extra arguments are accepted for the callers' convenience and not kept.
[[noreturn]] void ThrowCanException(int code, const std::string& text = {}, int extra = -1);

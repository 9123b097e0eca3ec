/*
 * Implements the program's CANopen exception: the constructor builds the what() text from the
 * code, ReportError shows a string-table message, and ThrowCanException throws one keeping only
 * the code.
 */
#include "CanException.h"

#include "MessageBox.h"
#include "StringTable.h"

CCanException::CCanException(int code, std::string text, int extra)
    : m_code(code), m_text(std::move(text)), m_extra(extra), m_what("CANopen error " + std::to_string(code))
{
}

const char* CCanException::what() const noexcept
{
    return m_what.empty() ? "CANopen error 0" : m_what.c_str();
}

int CCanException::ReportError(int type, UINT messageId) const
{
    if (m_code == 0 && messageId == 0) return IDCANCEL;
    // A nonzero code wins over messageId, so code 501 with messageId 7 loads string 501.
    const UINT id = m_code != 0 ? static_cast<UINT>(m_code) : messageId;
    return AfxMessageBox(LoadStringById(id), type);
}

void ThrowCanException(int code, const std::string& /*text*/, int /*extra*/)
{
    throw CCanException(code, std::string(), -1);
}
